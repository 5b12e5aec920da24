#!/usr/bin/env bash
# Prepares, once per machine, what runs the shipped 32-bit programs under the system's 64-bit Wine, and
# prints the folder of its Wine loaders. The kernel here cannot execute i386 code, so the i386 Wine loader
# runs under qemu-i386 user emulation. Everything is unpacked into a private folder from Debian's archives
# through a private apt configuration: the machine gains no i386 architecture and no binfmt handler, and
# nothing of the system is installed or upgraded. Setting it up costs about a minute the first time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
wine_version=$(dpkg-query -W -f='${Version}' libwine:amd64)
# A change of these scripts or of the system's Wine makes a new cache beside the old one.
key=$(cat "$0" "$here/wine32/trapfix.c" | sha256sum | cut -c1-12)
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/recovery-discs
cache=$cache_root/wine32-${wine_version//[^A-Za-z0-9.+-]/_}-$key
bin=$cache/root/usr/lib/winebin

if [ -f "$cache/ready" ]; then
    echo "$bin"
    exit 0
fi
mkdir -p "$cache_root"
exec 9>"$cache_root/wine32.lock"
flock 9
if [ -f "$cache/ready" ]; then
    echo "$bin"
    exit 0
fi
echo "setting up 32-bit Wine in $cache (once per machine)" >&2
rm -rf "$cache"
mkdir -p "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial" "$cache/debs" "$cache/root/etc"

# The private sources reach the Debian mirrors the machine itself uses, with i386 and backports added.
uris=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' 2>/dev/null |
    awk -v c="$codename" '$2 == c || $2 == c "-updates" || $2 == c "-security"' | sort -u)
[ -n "$uris" ] || uris="http://deb.debian.org/debian/ $codename"$'\n'"http://deb.debian.org/debian/ $codename-updates"
main_uri=$(awk -v c="$codename" '$2 == c { print $1; exit }' <<<"$uris")
{
    while read -r uri release; do
        echo "deb [arch=amd64,i386] $uri $release main"
    done <<<"$uris"
    echo "deb [arch=amd64,i386] ${main_uri:-http://deb.debian.org/debian/} $codename-backports main"
} >"$cache/apt/sources.list"
cat >"$cache/apt/apt.conf" <<EOF
Dir::Etc::SourceList "$cache/apt/sources.list";
Dir::Etc::SourceParts "$cache/apt/none";
Dir::Etc::Preferences "$cache/apt/none";
Dir::Etc::PreferencesParts "$cache/apt/none";
Dir::State "$cache/apt";
Dir::State::status "/dev/null";
Dir::Cache "$cache/apt/cache";
APT::Architectures { "amd64"; "i386"; };
APT::Sandbox::User "root";
Acquire::Languages "none";
EOF
export APT_CONFIG=$cache/apt/apt.conf
apt-get update -qq >/dev/null

# The i386 Wine of exactly the system's version with the i386 libraries it needs, and qemu from backports:
# bookworm's qemu 7.2 treats MAP_FIXED_NOREPLACE as a hint, and Wine then probes the whole address space
# on every process start.
packages=$(apt-get -s install --no-install-recommends "wine32:i386=$wine_version" "libwine:i386=$wine_version" |
    sed -n 's/^Inst \([^ ]*:i386\) \(\[[^]]*\] \)\{0,1\}(\([^ ]*\) .*/\1=\3/p')
[ -n "$packages" ] || { echo "no i386 Wine $wine_version in the archives" >&2; exit 1; }
qemu_version=$(apt-cache madison qemu-user | awk -v s="$codename-backports" '$0 ~ s { print $3; exit }')
dpkg --compare-versions "${qemu_version:-0}" ge 1:8.1 || { echo "no qemu-user 8.1 or newer in backports" >&2; exit 1; }
(cd "$cache/debs" && apt-get download -qq $packages "qemu-user=$qemu_version" >/dev/null)

for deb in "$cache"/debs/*_i386.deb; do
    dpkg-deb -x "$deb" "$cache/root"
done
dpkg-deb --fsys-tarfile "$cache"/debs/qemu-user_*.deb | tar -x -C "$cache" ./usr/bin/qemu-i386
rm -rf "$cache/debs" "$cache/apt" "$cache/root/usr/share/doc" "$cache/root/usr/share/man"
echo 'include /etc/ld.so.conf.d/*.conf' >"$cache/root/etc/ld.so.conf"
ldconfig -r "$cache/root"

# Debian's i386 user32.dll imports zlib1.dll, which the packages make from the mingw-w64 build at install
# time, stamped as a Wine built-in; wine_env_start puts it into each prefix.
in=/usr/i686-w64-mingw32/lib/zlib1.dll
{ head -c 64 "$in"; printf 'Wine builtin DLL'; head -c 16 /dev/zero; tail -c +97 "$in"; } >"$cache/zlib1.dll"

# Wine starts a child's loader from the folder of its own: "wine" for 32-bit programs, "wine64" for 64-bit
# ones. Both loaders live in this folder, beside the i386 libraries, so that each finds its ntdll.so from
# its own place; the 64-bit one is a copy, since a link would resolve to the system's folder.
mkdir -p "$bin" "$cache/root/usr/lib/x86_64-linux-gnu"
ln -s /usr/lib/x86_64-linux-gnu/wine "$cache/root/usr/lib/x86_64-linux-gnu/wine"
cp /usr/lib/wine/wine64 "$bin/wine64"
cp "$cache/root/usr/lib/wine/wine" "$bin/wine-i386"
ln -s /usr/lib/wine/wineserver64 "$bin/wineserver"
gcc -m32 -O2 -fPIC -ffreestanding -nostdlib -shared -o "$bin/trapfix.so" "$here/wine32/trapfix.c"
# The kernel refuses to run the i386 loader, so Wine must not re-execute it (WINELOADERNOEXEC); qemu
# hands the loader the name "wine" so that it finds its children's loaders here.
cat >"$bin/wine" <<EOF
#!/bin/sh
exec "$cache/usr/bin/qemu-i386" -L "$cache/root" -0 "$bin/wine" -E LD_PRELOAD="$bin/trapfix.so" \\
    -E WINELOADERNOEXEC=1 "$bin/wine-i386" "\$@"
EOF
chmod +x "$bin/wine"
touch "$cache/ready"
echo "$bin"
