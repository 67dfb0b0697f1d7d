# A clean Debian root for the package's tests, sourced by scripts/install-test and
# scripts/clean-build-test: the suite of this machine, bootstrapped by mmdebstrap from Debian's
# archive (the apt variant: Essential packages, apt, and passwd for users), entered with chroot.
# The bootstrapped root is kept as a tarball for a day in KELVARA_BOOTSTRAP_CACHE (default:
# build-install-test-cache), with the packages apt downloads into the roots; CI starts from a
# clean clone, without them.

# Making a root, mounting in it and entering it need root: as setup-deps does, through sudo.
# Then the script runs again in a mount namespace of its own: what it mounts goes when it ends,
# however it ends, and nothing mounted is ever under a folder being removed.
# Usage: debian_root_namespace "$0" "$@" (before anything else)
debian_root_namespace() {
    if [ "$(id -u)" -ne 0 ]; then
        exec sudo --preserve-env=HOST_KELVARA,KELVARA_BOOTSTRAP_CACHE,JOBS "$@"
    fi
    if [ -z "${KELVARA_DEBIAN_ROOT_NAMESPACE:-}" ]; then
        export KELVARA_DEBIAN_ROOT_NAMESPACE=1
        exec unshare --mount --propagation private "$@"
    fi
}

# Makes a clean root at ROOT (a new folder) and mounts /proc and /dev/shm in it, and the cache's
# downloaded packages as its apt's: run apt in one root at a time.
# Usage: debian_root_make ROOT
debian_root_make() {
    local target=$1 suite key tarball cache
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    local mirrors=("deb http://deb.debian.org/debian $suite main"
                   "deb http://deb.debian.org/debian $suite-updates main"
                   "deb http://deb.debian.org/debian-security $suite-security main")
    # dpkg in the root does not sync every file it unpacks: a root for tests, not to keep, whose
    # hundreds of packages otherwise take minutes on a busy disk.
    # A download that fails is tried again, by mmdebstrap and by apt in the root (the option
    # stays in the root's apt.conf.d).
    local bootstrap=(mmdebstrap --quiet --variant=apt --format=tar --include=passwd
                     --dpkgopt=force-unsafe-io --aptopt='Acquire::Retries "5"' "$suite")
    cache=${KELVARA_BOOTSTRAP_CACHE:-$PWD/build-install-test-cache}
    key=$(printf '%s\n' "${bootstrap[@]}" "${mirrors[@]}" | sha256sum | cut -c1-16)
    tarball=$cache/debian-$suite-$key.tar
    mkdir -p "$cache"
    # One run at a time makes or takes the tarball.
    exec 9>"$cache/.lock"
    flock 9
    if [ -z "$(find "$tarball" -mmin -1440 2>/dev/null)" ]; then
        rm -rf "$cache"/debian-*.tar "$cache"/.new-*.tar "$cache/archives"
        "${bootstrap[@]}" "$cache/.new-$key.tar" "${mirrors[@]}"
        mv "$cache/.new-$key.tar" "$tarball"
        echo "debian-root: bootstrapped a clean $suite root"
    else
        echo "debian-root: a clean $suite root bootstrapped $(($(date +%s) - $(stat -c %Y "$tarball"))) s ago ($tarball)"
    fi
    mkdir "$target"
    tar -xf "$tarball" -C "$target"
    exec 9>&-
    mount -t proc proc "$target/proc"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$target/dev/shm"
    mkdir -p "$cache/archives/partial"
    mount --bind "$cache/archives" "$target/var/cache/apt/archives"
    cp /etc/resolv.conf "$target/etc/resolv.conf"
}

# Unmounts what debian_root_make mounted in ROOT and removes it (a failed run keeps its root for
# a look; the next run removes it).
# Usage: debian_root_remove ROOT
debian_root_remove() {
    umount "$1/var/cache/apt/archives" "$1/dev/shm" "$1/proc"
    rm -rf --one-file-system "$1"
}

# A command in the root ($root) as root, with a clean environment; apt-get there, keeping what it
# downloads for the next root.
as_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
apt_in_root() {
    as_root apt-get -o DPkg::Lock::Timeout=600 -o APT::Keep-Downloaded-Packages=true "$@"
}

# A command in the root as USER, in the environment a login gives (and VARIABLE=VALUE words
# after the user); without a network when NETWORK is "none".
# Usage: as_user USER none|host COMMAND...
as_user() {
    local name=$1 network=$2 uid
    shift 2
    uid=$(as_root id -u "$name")
    local enter=(chroot "$root" /usr/sbin/runuser -u "$name" -- /usr/bin/env -i
                 HOME=/home/$name USER=$name LOGNAME=$name SHELL=/bin/sh PATH=/usr/bin:/bin
                 LANG=C.UTF-8 XDG_RUNTIME_DIR=/run/user/$uid)
    if [ "$network" = none ]; then
        # A network namespace of its own: no interface but the loopback, as Debian's build
        # daemons' unshare mode gives a build (a test may talk to a server of its own on
        # 127.0.0.1).
        unshare --net sh -c 'ip link set lo up && exec "$@"' sh "${enter[@]}" "$@"
    else
        "${enter[@]}" "$@"
    fi
}

# Adds a user with a home and the runtime folder a login would make.
# Usage: debian_root_add_user USER
debian_root_add_user() {
    local uid
    as_root useradd --create-home --shell /bin/sh "$1"
    uid=$(as_root id -u "$1")
    as_root install -d -m 700 -o "$1" -g "$1" "/run/user/$uid"
}
