; The Windows installer: a 64-bit program that puts the VST3 bundle and the
; CLAP module where Windows hosts look for them, the licences and the manual
; beside an uninstaller with a Start-menu entry for the manual, and registers
; the uninstaller in the 64-bit registry view. scripts/package passes:
;   PRODUCT, VENDOR, VERSION   the plug-in's identity
;   BUNDLE                     the built VST3 bundle folder
;   CLAP                       the built CLAP module (one file)
;   PAYLOAD                    a folder holding LICENSE, THIRD-PARTY-NOTICES, OFL.txt
;   PRESETS                    the factory presets (.vstpreset files)
;   MANUAL                     the user manual (one HTML file)
;   OUTFILE                    the installer to write
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define BUNDLE_FOLDER "$COMMONFILES64\VST3\${PRODUCT}.vst3"
!define CLAP_FOLDER "$COMMONFILES64\CLAP"
!define CLAP_FILE "${CLAP_FOLDER}\${PRODUCT}.clap"
; Where VST3 hosts look for factory presets shared by every user: ProgramData
; ($APPDATA once the shell context is "all").
!define PRESET_ROOT "$APPDATA\VST3 Presets"
!define PRESET_FOLDER "${PRESET_ROOT}\${VENDOR}\${PRODUCT}"
!define MANUAL_FILE "$INSTDIR\${PRODUCT} Manual.html"
; Every user's Start menu, once the shell context is "all".
!define MENU_FOLDER "$SMPROGRAMS\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${VENDOR}\${PRODUCT}"
BrandingText "${VENDOR} ${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${VENDOR}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${VENDOR}. GNU GPL, version 3 or later."

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${PAYLOAD}\LICENSE"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "${PRODUCT}"
    ; Over an older or the same version: the old bundle goes first, so no file
    ; of it outlives the update.
    RMDir /r "${BUNDLE_FOLDER}"
    SetOutPath "${BUNDLE_FOLDER}"
    File /r "${BUNDLE}\*"

    SetOutPath "${CLAP_FOLDER}"
    File "/oname=${CLAP_FILE}" "${CLAP}"

    ; The factory presets: the folder holds this version's bank only.
    RMDir /r "${PRESET_FOLDER}"
    SetOutPath "${PRESET_FOLDER}"
    File "${PRESETS}\*.vstpreset"

    SetOutPath "$INSTDIR"
    File "${PAYLOAD}\LICENSE"
    File "${PAYLOAD}\THIRD-PARTY-NOTICES"
    File "${PAYLOAD}\OFL.txt"
    File "/oname=${MANUAL_FILE}" "${MANUAL}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateDirectory "${MENU_FOLDER}"
    CreateShortcut "${MENU_FOLDER}\${PRODUCT} Manual.lnk" "${MANUAL_FILE}"

    ${GetSize} "${BUNDLE_FOLDER}" "/S=0K" $0 $1 $2
    ${GetSize} "$INSTDIR" "/S=0K" $3 $1 $2
    IntOp $0 $0 + $3
    ${GetSize} "${PRESET_FOLDER}" "/S=0K" $3 $1 $2
    IntOp $0 $0 + $3
    ; The CLAP is a file in a folder it shares with other plug-ins: its own size.
    FileOpen $4 "${CLAP_FILE}" r
    FileSeek $4 0 END $3
    FileClose $4
    IntOp $3 $3 / 1024
    IntOp $0 $0 + $3
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${VENDOR}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    RMDir /r "${BUNDLE_FOLDER}"
    Delete "${CLAP_FILE}"
    RMDir /r "${PRESET_FOLDER}"
    ; The vendor's and the shared preset folders only when nothing else is in them.
    RMDir "${PRESET_ROOT}\${VENDOR}"
    RMDir "${PRESET_ROOT}"
    Delete "$INSTDIR\LICENSE"
    Delete "$INSTDIR\THIRD-PARTY-NOTICES"
    Delete "$INSTDIR\OFL.txt"
    Delete "${MANUAL_FILE}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    ; The vendor's folder only when nothing else of the vendor's is in it.
    RMDir "$PROGRAMFILES64\${VENDOR}"
    Delete "${MENU_FOLDER}\${PRODUCT} Manual.lnk"
    ; The menu folder only when nothing else is in it.
    RMDir "${MENU_FOLDER}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
