// The system metrics that the program asks for. Windows and their messages are the window
// system's (framework/window_system.cpp).
#include "winapi/winuser.h"

int WINAPI GetSystemMetrics(int nIndex) {
    switch (nIndex) {
        case SM_CXICON:
        case SM_CYICON:
            return 32;  // the standard icon size
        default:
            return 0;
    }
}
