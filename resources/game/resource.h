// Resource ids of the game program, shared by its resource script and its code.
#pragma once

#define IDS_CLASS_NAME      1
#define IDS_CAPTION         2
#define IDS_MUTEX_NAME      3

#define IDR_ACCELERATOR     101
#define IDR_MAINMENU        102
#define IDD_VERSION         106
#define IDD_COMMENT         115
#define IDI_MAIN            110

#define IDC_COMMENT_EDIT    1001

#define ID_SCREEN_MODE      40001
#define ID_EXIT             40002
#define ID_VERSION          40003
#define ID_SYSCONFIG        40007
#define ID_RETURN_TITLE     40009

#ifndef IDC_STATIC
#define IDC_STATIC          (-1)
#endif
