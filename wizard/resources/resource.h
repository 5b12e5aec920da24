// Resource identifiers of Brenlow: dialog templates, icons and control ids. Read by the resource compiler
// and by the C++ sources, so it holds only #define lines.
#pragma once

// Dialog templates.
#define IDD_MAIN 2
#define IDD_CHKDISC 3
#define IDD_MKDISC 4
#define IDD_FNSH 5
#define IDD_SLCTDISCSET 6
#define IDD_MINIPRGRSS 31

// Icons.
#define IDI_APP 27
#define IDI_RESULT_ABORT 28
#define IDI_RESULT_FAILURE 29
#define IDI_RESULT_SUCCESS 30
#define IDI_FUNCTION 33

// Frame (template 2).
#define IDC_BACK 1002
#define IDC_NEXT 1003
#define IDC_TITLE 1004
#define IDC_STEP_DESCRIPTION 1012
#define IDC_CLOSE 1026
#define IDC_FUNC_DESCRIPTION 1029
#define IDC_HELP_LINK 1033
#define IDC_FUNC_ICON 1034
#define IDC_NOTICE 1037
#define IDC_CENTER 1038
#define IDC_STEP_AREA 1039

// Select-disc-set page (template 6).
#define IDC_DISCSET_LABEL 1005
#define IDC_DISCSET_LIST 1006
#define IDC_ODD_LABEL 1007
#define IDC_ODD_COMBO 1008
#define IDC_DISCTYPE_LABEL 1009
#define IDC_DISCTYPE_COMBO 1010
#define IDC_DISCCOUNT_LABEL 1011
#define IDC_DISCCOUNT 1023
#define IDC_ODD_EDIT 1025

// Check-discs page (template 3).
#define IDC_ATTENTION 1013
#define IDC_DISC_LIST 1022

// Finish page (template 5).
#define IDC_RESULT_ICON 1015
#define IDC_REPORT 1016
#define IDC_DISCLINES_HEADER 1017
#define IDC_DISCLINES 1031

// Progress dialog (template 31).
#define IDC_PROGRESS 1032
