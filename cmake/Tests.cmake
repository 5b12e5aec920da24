# project_add_gtest(<name> SOURCES ... [LIBS ...] [DEPENDS ...] [PROPERTIES ...] [PROGRAM_LEVEL]
#                   [TIMEOUT <s>] [TIMEOUT_I686 <s>])
# One GoogleTest executable, run by CTest under Wine through scripts/wine64-run.sh (the 64-bit loader that
# scripts/wine-env.sh sets up, which can start 32-bit programs too).
#
# PROGRAM_LEVEL: the executable starts the shipped programs (Brenlow.exe, Harlune.exe, Selkin.exe) as
# processes. It is registered twice: <name> tests the programs of this build tree, <name>_i686 the shipped
# 32-bit programs of the i686 build tree (PROGRAMS_I686_DIR, build/i686 beside this one; scripts/build.sh
# builds both). The same executable serves both: CTest sets TEST_PROGRAM_ROOT for <name>_i686, and
# testsupport::ProgramPath() reads it. So a program-level test names everything the program under test
# starts or loads (the program itself, stand-in DLLs it loads) through ProgramPath(), and what the test
# process loads itself through BuildPath(). Both registrations share the PROPERTIES (resource locks too).
set(PROGRAMS_I686_DIR "${CMAKE_BINARY_DIR}/../i686" CACHE PATH "Build tree of the shipped i686 programs")
get_filename_component(PROGRAMS_I686_DIR "${PROGRAMS_I686_DIR}" ABSOLUTE)
set(PROJECT_TEST_RUNNER "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine64-run.sh")
# Test scripts that start Wine programs run through this, so that nothing they leave running keeps CTest
# waiting for the end of their output.
set(PROJECT_SCRIPT_TEST_RUNNER "${CMAKE_CURRENT_LIST_DIR}/../scripts/ctest-run.sh")

function(project_add_gtest name)
    if(NOT BUILD_TESTING)
        return()
    endif()
    cmake_parse_arguments(T "PROGRAM_LEVEL" "TIMEOUT;TIMEOUT_I686" "SOURCES;LIBS;PROPERTIES;DEPENDS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 600)
    endif()
    if(NOT T_TIMEOUT_I686)
        set(T_TIMEOUT_I686 1800)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} testsupport_main testsupport GTest::gtest GTest::gmock)
    target_link_options(${name} PRIVATE -mconsole)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${PROJECT_TEST_RUNNER}")
    if(T_DEPENDS)
        add_dependencies(${name} ${T_DEPENDS})
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ${T_PROPERTIES})
    if(T_PROGRAM_LEVEL)
        add_test(NAME ${name}_i686 COMMAND ${name})
        set_tests_properties(${name}_i686 PROPERTIES TIMEOUT ${T_TIMEOUT_I686} ${T_PROPERTIES}
            ENVIRONMENT_MODIFICATION "TEST_PROGRAM_ROOT=set:Z:${PROGRAMS_I686_DIR}")
    endif()
endfunction()
