# Sourced by the demos: harlune_exit_meaning <action> <code> prints what an exit code of Harlune.exe means
# in plain words; the action is the first argument given to Harlune ("/Split", "/Check" or "/Merge").
# Codes below 10 are successes: 1 is how a check of the last piece and the last run of a merge end well.
harlune_exit_meaning() {
    local action
    action=$(echo "$1" | tr '[:upper:]' '[:lower:]')
    case "$2" in
    0)
        case "$action" in
        /split | /s) echo "success: the piece was made and compared with the image" ;;
        /check | /c) echo "success: the piece is intact, and more pieces follow it" ;;
        /merge | /m) echo "success: the piece was merged, and more pieces are to come" ;;
        *) echo "success" ;;
        esac
        ;;
    1)
        case "$action" in
        /check | /c) echo "success: the piece is intact, and it is the last one" ;;
        /merge | /m) echo "success: the image was rebuilt and verified" ;;
        *) echo "success" ;;
        esac
        ;;
    10) echo "refused: an output file already exists" ;;
    11) echo "failed: an input file does not exist" ;;
    12) echo "failed: a folder does not exist" ;;
    13) echo "failed: a folder path names something that is not a folder" ;;
    30) echo "refused: the command line is invalid (also a path naming a stream, or a log that is a device or a file of the run)" ;;
    100) echo "refused: the piece number is out of range" ;;
    101) echo "failed: the image is empty or its size cannot be read" ;;
    102) echo "failed: a piece differs from the image" ;;
    103) echo "failed: a piece has the wrong size" ;;
    201) echo "refused: the piece is out of order" ;;
    202) echo "refused: no merge is under way (its progress file is missing), so only piece 1 can start one" ;;
    203) echo "refused: the piece belongs to another image than the merge under way" ;;
    204) echo "failed: the merged piece does not match its info file" ;;
    205) echo "failed: the rebuilt image does not match the original's hash" ;;
    300) echo "failed: the piece belongs to another image than the hash file" ;;
    301) echo "failed: the piece does not match its info file" ;;
    302) echo "failed: the hash file is larger than 1024 bytes" ;;
    901) echo "failed: a file cannot be opened (also a piece name too long to be made, refused before anything is written)" ;;
    903) echo "failed: a file cannot be read" ;;
    904) echo "failed: an info or progress file cannot be read or is malformed" ;;
    905) echo "failed: a file cannot be written" ;;
    906) echo "failed: an info or progress file cannot be written (also a name too long for one, refused before anything is written)" ;;
    907) echo "failed: the hash file cannot be written (also a name that cannot be made as the hash file, refused before any piece)" ;;
    908) echo "failed: the first piece cannot be copied to the work file (also a work file name too long, refused before anything is written)" ;;
    909) echo "failed: the merge progress file cannot be deleted" ;;
    910) echo "failed: the work file cannot be given the image's name (also an image name too long, refused before anything is written)" ;;
    950) echo "failed: out of memory" ;;
    953) echo "failed: hashing failed" ;;
    990) echo "failed: Harlune could not start" ;;
    999) echo "failed: internal error" ;;
    *) echo "not an exit code of Harlune" ;;
    esac
}
