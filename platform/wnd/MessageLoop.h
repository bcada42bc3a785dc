#pragma once
// The message loop and idle-time updates; included only by platform/wnd sources.

#include "platform/wnd/WinApp.h"

class CWnd;
class CCmdUI;
class CRecentFileList;

int RunMessageLoop(CWinApp* app);
void UpdateWindowsCmdUI(CWnd* mainWnd);
BOOL PreTranslateThroughWindows(MSG* msg);
void UpdateRecentFileMenu(CRecentFileList& list, CCmdUI* cmdUI);
