#!/bin/sh
# Setup of one component of the sample bank (岚川银行): lanchuan-setup.sh COMPONENT
#
# Does on Linux what the bank's Windows installers do: puts the component's
# files in place, records it in the registry store (vantrel-reg, found on
# PATH) and leaves an uninstaller that takes all of it away again. Works only
# inside a sysroot of its own (VANTREL_SYSROOT), never on the real machine.
# The token drivers copy the substitute PKCS#11 module from
# $VANTREL_SAMPLE_TOKEN_MODULES, the folder the sample run names.
set -eu

component=${1:?which component?}
root=${VANTREL_SYSROOT:?the sample installs only into a sysroot of its own}
home="$root/opt/lanchuan/$component"
uninstall_root='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'

reg() { vantrel-reg "$@" /f >/dev/null; }

# The uninstaller removes the files and keys named to it here.
write_uninstaller() {
  {
    echo '#!/bin/sh'
    echo "# Removes the sample bank's component $component."
    for key in "$@"; do echo "vantrel-reg delete '$key' /f >/dev/null 2>&1"; done
    for file in $files; do echo "rm -f '$file'"; done
    echo "rm -rf '$home'"
  } > "$home/uninstall.sh"
  chmod 755 "$home/uninstall.sh"
}

put_file() {
  mkdir -p "$(dirname "$1")"
  printf '%s %s\n' "$component" "placeholder binary of the sample bank" > "$1"
  files="$files $1"
}

mkdir -p "$home"
files=""
case $component in
  signctl|pwdctl)
    if [ "$component" = signctl ]; then clsid='{6A1D2C0E-4B7F-4C3A-9E21-5B8D0F7A1C01}'; file="$home/LCSignCtl.so"
    else clsid='{6A1D2C0E-4B7F-4C3A-9E21-5B8D0F7A1C02}'; file="$home/LCPwdCtl.so"; fi
    put_file "$file"
    reg add "HKCR\\CLSID\\$clsid\\InprocServer32" /ve /d "$file"
    if [ "$component" = signctl ]; then
      # Found through its uninstall entry, whose command is quoted as Windows quotes it.
      write_uninstaller "HKCR\\CLSID\\$clsid" "$uninstall_root\\LanchuanSignCtl"
      reg add "$uninstall_root\\LanchuanSignCtl" /v UninstallString /d "\"$home/uninstall.sh\""
    else
      write_uninstaller "HKCR\\CLSID\\$clsid"
    fi
    ;;
  ql1|ql2)
    if [ "$component" = ql1 ]; then module=KRVXNCSP11.dll; key='HKLM\SOFTWARE\Lanchuan\QL1Driver'; version=2.1.0.5; entry=LanchuanQL1
    else module=KRVBTS4100P11.DLL; key='HKLM\SOFTWARE\Lanchuan\QL2Driver'; version=3.0.2.1; entry=LanchuanQL2; fi
    modules=${VANTREL_SAMPLE_TOKEN_MODULES:?no token modules to install}
    mkdir -p "$root/usr/lib/vantrel-token"
    cp "$modules/$module" "$root/usr/lib/vantrel-token/$module"
    files="$root/usr/lib/vantrel-token/$module"
    reg add "$key" /v Version /d "$version"
    write_uninstaller "$key" "$uninstall_root\\$entry"
    reg add "$uninstall_root\\$entry" /v UninstallString /d "$home/uninstall.sh"
    ;;
  cfca32|cfca64)
    if [ "$component" = cfca32 ]; then key='HKLM\SOFTWARE\Lanchuan\CFCACSP'; file="$home/cfcacsp.so"
    else key='HKLM\SOFTWARE\Lanchuan\CFCACSP64'; file="$home/cfcacsp64.so"; fi
    put_file "$file"
    reg add "$key" /v Installed /t REG_DWORD /d 1
    write_uninstaller "$key"
    ;;
  assistant)
    reg add 'HKLM\SOFTWARE\Lanchuan\Assistant' /v Version /d 1.0.0.3
    ;;
  *)
    echo "lanchuan-setup.sh: no component $component" >&2
    exit 2
    ;;
esac
