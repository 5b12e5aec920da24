# project_program(<target> CONSOLE|GUI): a Unicode program entered at wmain/wWinMain.
function(project_program target kind)
    if(kind STREQUAL "GUI")
        target_link_options(${target} PRIVATE -municode -mwindows)
    else()
        target_link_options(${target} PRIVATE -municode -mconsole)
    endif()
endfunction()
