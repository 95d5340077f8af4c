#include "saver/windows/settings.h"

#include <windows.h>

#include <string>

#include "saver/windows/speed.h"

namespace {

const char settingsKey[] = "Software\\tarnel";
const char speedValue[] = "ScreenSaverSpeed";

}  // namespace

double readStoredSpeed() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, settingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return usualSpeed;
    }
    // Longer than any speed's text: a longer value is no speed.
    char text[64] = {};
    DWORD type = 0;
    DWORD size = sizeof text - 1;
    const LONG read =
        RegQueryValueExA(key, speedValue, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_SZ) return usualSpeed;
    // The stored string may or may not end in its NUL.
    std::string stored(text, size);
    if (!stored.empty() && stored.back() == '\0') stored.pop_back();
    return speedFromText(stored);
}

bool storeSpeed(double speed) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, settingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const std::string text = textOfSpeed(speed);
    const LONG written =
        RegSetValueExA(key, speedValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
    return written == ERROR_SUCCESS;
}
