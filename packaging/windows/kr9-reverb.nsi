; The KR-9 Reverb installer for 64-bit Windows, made by makensis on Debian
; (tools/package.sh --arch win64). It installs what the staging folder holds
; where Windows hosts look: the VST3 bundle into Common Files\VST3, the CLAP
; plug-in into Common Files\CLAP, the app and kr9.exe into Program Files, the
; factory presets where VST3 hosts find a vendor's presets (ProgramData), a Start-menu entry
; for the app, and an uninstaller listed in Add/Remove Programs that removes
; all of it. /S runs it silently; an installed copy of any version is removed
; first, by its own uninstaller.
;
; Defined by the caller: STAGE (laid out by tools/win64/make-installer.sh as
; it installs: Common Files\VST3, Common Files\CLAP, VST3 Presets, and
; Quelmar Pedals\KR-9 Reverb with "KR-9 Reverb.exe", kr9.exe and
; LICENSE.txt), VERSION, SIZE_KB (what it installs) and OUTFILE.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include LogicLib.nsh
!include x64.nsh

!define PRODUCT "KR-9 Reverb"
!define PUBLISHER "Quelmar Pedals"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define VST3_DIR "$COMMONFILES64\VST3\${PRODUCT}.vst3"
!define CLAP_FILE "$COMMONFILES64\CLAP\${PRODUCT}.clap"
!define PRESET_VENDOR_DIR "$APPDATA\VST3 Presets\${PUBLISHER}"
!define PRESET_DIR "${PRESET_VENDOR_DIR}\${PRODUCT}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PUBLISHER}\${PRODUCT}"
BrandingText "${PUBLISHER}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "LegalCopyright" "GPL-3.0"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Program Files, Common Files and the machine's Start menu need an
; administrator; without one, say so and install nothing.
!macro RequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        MessageBox MB_ICONSTOP|MB_OK "${PRODUCT} installs for every user of this computer and needs administrator rights. Run it again as an administrator." /SD IDOK
        SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
        Quit
    ${EndIf}
!macroend

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP|MB_OK "${PRODUCT} is for 64-bit Windows." /SD IDOK
        SetErrorLevel 1
        Quit
    ${EndIf}
    !insertmacro RequireAdministrator
    SetRegView 64
    SetShellVarContext all
    ; Where an earlier install chose to live.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
        StrCpy $INSTDIR $0
    ${EndIf}
FunctionEnd

Function un.onInit
    !insertmacro RequireAdministrator
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; An installed copy, of this version or another, goes first through its own
; uninstaller, so nothing of an older version is left beside the new one.
Function RemoveInstalledCopy
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ${If} $0 == ""
    ${OrIfNot} ${FileExists} "$0\Uninstall.exe"
        Return
    ${EndIf}
    DetailPrint "Removing the installed ${PRODUCT} $1 first"
    ; _? runs it in place, so ExecWait waits for it to finish.
    ExecWait '"$0\Uninstall.exe" /S _?=$0' $2
    ${If} $2 != 0
        MessageBox MB_ICONSTOP|MB_OK "The installed ${PRODUCT} $1 could not be removed (its uninstaller returned $2); nothing was changed." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    Delete "$0\Uninstall.exe"
    RMDir "$0"
FunctionEnd

Section "Install"
    Call RemoveInstalledCopy

    SetOutPath "${VST3_DIR}"
    File /r "${STAGE}\Common Files\VST3\${PRODUCT}.vst3\*"

    SetOutPath "$COMMONFILES64\CLAP"
    File "${STAGE}\Common Files\CLAP\${PRODUCT}.clap"

    SetOutPath "${PRESET_DIR}"
    File "${STAGE}\VST3 Presets\${PUBLISHER}\${PRODUCT}\*.vstpreset"

    ; Named one by one, as the uninstaller deletes them: the folder may be
    ; one the player chose, so it is never removed with what else it holds.
    SetOutPath "$INSTDIR"
    File "${STAGE}\${PUBLISHER}\${PRODUCT}\${PRODUCT}.exe"
    File "${STAGE}\${PUBLISHER}\${PRODUCT}\kr9.exe"
    File "${STAGE}\${PUBLISHER}\${PRODUCT}\LICENSE.txt"

    CreateShortcut "${SHORTCUT}" "$INSTDIR\${PRODUCT}.exe" "" "$INSTDIR\${PRODUCT}.exe" 0

    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    RMDir /r "${VST3_DIR}"
    Delete "${CLAP_FILE}"
    ; The folders hosts share stay, unless this was all they held.
    RMDir "$COMMONFILES64\CLAP"
    RMDir /r "${PRESET_DIR}"
    RMDir "${PRESET_VENDOR_DIR}"
    Delete "${SHORTCUT}"
    Delete "$INSTDIR\${PRODUCT}.exe"
    Delete "$INSTDIR\kr9.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$INSTDIR\.."
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
