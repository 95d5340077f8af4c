#include "saver/windows/settings_dialog.h"

#include <windows.h>

#include <commctrl.h>

#include "saver/windows/settings.h"
#include "saver/windows/speed.h"

namespace {

int sliderStep(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageA(dialog, SPEED_SLIDER, TBM_GETPOS, 0, 0));
}

// The slider's speed, written beside it.
void showSpeed(HWND dialog) {
    SetDlgItemTextA(dialog, SPEED_SHOWN, textOfSpeed(speedOfStep(sliderStep(dialog))).c_str());
}

INT_PTR CALLBACK settingsProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_INITDIALOG: {
        HWND slider = GetDlgItem(dialog, SPEED_SLIDER);
        SendMessageA(slider, TBM_SETRANGE, FALSE,
                     MAKELPARAM(stepOfSpeed(slowestSpeed), stepOfSpeed(fastestSpeed)));
        // A tick at each whole speed; Page Up and Page Down move by 2.
        SendMessageA(slider, TBM_SETTICFREQ, stepsPerUnit, 0);
        SendMessageA(slider, TBM_SETPAGESIZE, 0, 2 * stepsPerUnit);
        SendMessageA(slider, TBM_SETPOS, TRUE, stepOfSpeed(readStoredSpeed()));
        showSpeed(dialog);
        // The focus goes to the first control that takes it, the slider.
        return TRUE;
    }
    case WM_HSCROLL: showSpeed(dialog); return TRUE;
    case WM_COMMAND:
        // Enter is OK; Esc and the close box are Cancel.
        if (LOWORD(wParam) == IDOK) {
            EndDialog(dialog, storeSpeed(speedOfStep(sliderStep(dialog))) ? 0 : 1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

}  // namespace

int showSettings(HINSTANCE instance, HWND owner) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    if (InitCommonControlsEx(&controls) == FALSE) return 1;
    const INT_PTR status =
        DialogBoxParamA(instance, MAKEINTRESOURCEA(SETTINGS_DIALOG), owner, settingsProcedure, 0);
    return status == -1 ? 1 : static_cast<int>(status);
}
