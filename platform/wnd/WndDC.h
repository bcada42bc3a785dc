#pragma once
// Device contexts of windows: both draw into the window's retained surface, so drawing done
// outside a paint (XOR feedback) and inside one meet on the same pixels.

#include "platform/gdi/DC.h"
#include "platform/wnd/Wnd.h"

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    CWnd* m_hWnd;
};

// The DC of OnPaint, clipped to what the paint must draw (the strip a scroll uncovered, or all of
// the client area). The surface is blitted to the screen after OnPaint returns.
class CPaintDC : public CClientDC {
public:
    explicit CPaintDC(CWnd* wnd);
};

class CWindowDC : public CClientDC {
public:
    explicit CWindowDC(CWnd* wnd) : CClientDC(wnd) {}
};
