; The installer's part for tarnel.scr. The Screen Saver Settings list the
; screen savers in the 64-bit System32, so it goes there, which the
; installer's administrator rights let it write. Windows shows a 32-bit
; program such as this installer SysWOW64 in System32's place, unless it
; turns that redirection off for the copy.
!include x64.nsh
!include FileFunc.nsh

; Moves tarnel.scr from the installation folder into System32, and offers
; to make it the screen saver (HKCU\Control Panel\Desktop, SCRNSAVE.EXE, as
; the Screen Saver Settings set it). A silent install makes it the screen
; saver only with /SCREENSAVER among its options.
!macro TarnelInstallScreenSaver
  ${DisableX64FSRedirection}
  CopyFiles /SILENT "$INSTDIR\tarnel.scr" "$SYSDIR\tarnel.scr"
  ${EnableX64FSRedirection}
  Delete "$INSTDIR\tarnel.scr"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/SCREENSAVER" $R1
  IfErrors 0 tarnel_choose_saver
  MessageBox MB_YESNO|MB_ICONQUESTION "Make tarnel the screen saver?" /SD IDNO IDNO tarnel_saver_done
  tarnel_choose_saver:
  WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$SYSDIR\tarnel.scr"
  WriteRegStr HKCU "Control Panel\Desktop" "ScreenSaveActive" "1"
  tarnel_saver_done:
!macroend

; Removes tarnel.scr from System32; if it is the screen saver, none is then.
; The speed that its Settings keep for the user who uninstalls goes too,
; with its key once that is empty.
!macro TarnelUninstallScreenSaver
  ${DisableX64FSRedirection}
  Delete "$SYSDIR\tarnel.scr"
  ${EnableX64FSRedirection}
  ReadRegStr $R0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  StrCmp $R0 "$SYSDIR\tarnel.scr" 0 +2
  DeleteRegValue HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  DeleteRegValue HKCU "Software\tarnel" "ScreenSaverSpeed"
  DeleteRegKey /ifempty HKCU "Software\tarnel"
!macroend
