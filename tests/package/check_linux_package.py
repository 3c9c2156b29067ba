#!/usr/bin/python3
"""The Linux tarball as a player meets it: unpacked with tar into an empty folder, it holds one
folder with the programs, Config.txt, the four pictures with the glyph sheet's font licence, the
licence and the read-me, the same files that `cmake --install` puts into a prefix; the read-me names the runtime packages and says how to
start the programs; every library the programs load is found, the ones they link directly come
from the base system or from a package the read-me names, the others from those packages'
dependencies; and the programs need no C library newer than Ubuntu 22.04's and carry their own
C++ runtime.

Usage: check_linux_package.py --archive FILE --build-dir DIR --into DIR
  --into is emptied and the tarball unpacked into it; the unpacked folder stays there for the
  match that is played with it.
Fails with a message on the first broken expectation.
"""
import os
import re
import shutil
import subprocess
import tempfile

from harness import Failure
from harness.entry import test_main

FOLDER = "twin-wells-linux-x86_64"
PROGRAMS = ["server", "client", "bot", "imagecheck"]
EXPECTED = sorted(PROGRAMS + ["Config.txt", "LICENSE", "README-linux.txt", "image/background.bmp",
                              "image/blocks.bmp", "image/state.bmp", "image/font.bmp",
                              "image/font-license.txt"])
# The licence the package carries: the source tree's LICENSE as it stands.
LICENSE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "LICENSE")
# What the read-me tells a player to install, and all the programs may need beyond the base system.
RUNTIME_PACKAGES = ["libsdl2-2.0-0"]
# Ubuntu 22.04's C library: no program may ask for a symbol version above it.
NEWEST_GLIBC = (2, 35)


def fail(message):
    raise Failure(message)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **kwargs)


def files_under(folder):
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            found.append(os.path.relpath(os.path.join(root, name), folder))
    return sorted(found)


def unpack(archive, into):
    shutil.rmtree(into, ignore_errors=True)
    os.makedirs(into)
    result = run(["tar", "-xzf", archive, "-C", into])
    if result.returncode != 0:
        fail("tar could not unpack %s: %s" % (archive, result.stderr))
    if os.listdir(into) != [FOLDER]:
        fail("the tarball holds %s, not the one folder %s" % (sorted(os.listdir(into)), FOLDER))
    return os.path.join(into, FOLDER)


def check_contents(folder):
    found = files_under(folder)
    if found != EXPECTED:
        fail("the package holds %s, not %s" % (found, EXPECTED))
    for program in PROGRAMS:
        if not os.access(os.path.join(folder, program), os.X_OK):
            fail(program + " is not executable")
    with open(os.path.join(folder, "LICENSE"), "rb") as shipped, open(LICENSE, "rb") as source:
        if shipped.read() != source.read():
            fail("the package's LICENSE is not the source tree's")


def check_install_matches(folder, build_dir):
    """`cmake --install` into an empty prefix gives the same files, byte for byte."""
    with tempfile.TemporaryDirectory(prefix="package-install-") as prefix:
        result = run(["cmake", "--install", build_dir, "--prefix", prefix])
        if result.returncode != 0:
            fail("cmake --install failed: " + result.stderr)
        installed = files_under(prefix)
        if installed != EXPECTED:
            fail("cmake --install puts %s, not %s" % (installed, EXPECTED))
        for name in EXPECTED:
            with open(os.path.join(prefix, name), "rb") as a, open(os.path.join(folder, name), "rb") as b:
                if a.read() != b.read():
                    fail("cmake --install gives another " + name + " than the tarball")


def readme_packages(folder):
    with open(os.path.join(folder, "README-linux.txt")) as readme:
        text = readme.read()
    for needed in ("./server", "./client", "Config.txt", "tar xzf " + FOLDER + ".tar.gz"):
        if needed not in text:
            fail("the read-me does not say " + needed)
    lines = re.findall(r"^\s*sudo apt-get install (.+)$", text, re.MULTILINE)
    if len(lines) != 1:
        fail("the read-me should name the packages in one apt-get install line, not %d" % len(lines))
    packages = lines[0].split()
    if packages != RUNTIME_PACKAGES:
        fail("the read-me names %s, not %s" % (packages, RUNTIME_PACKAGES))
    return packages


class Packages:
    """The installed packages with what each depends on, from dpkg's database."""

    def __init__(self):
        result = run(["dpkg-query", "-W", "-f",
                      "${Package}\t${Essential}\t${Pre-Depends}\t${Depends}\t${Provides}\t${db:Status-Abbrev}\n"])
        if result.returncode != 0:
            fail("dpkg-query failed: " + result.stderr)
        self.depends = {}
        self.providers = {}
        essential = []
        for line in result.stdout.splitlines():
            name, is_essential, pre_depends, depends, provides, status = line.split("\t")
            if not status.startswith("ii"):
                continue
            self.depends[name] = self._names(pre_depends) + self._names(depends)
            for virtual in self._names(provides):
                self.providers.setdefault(virtual, []).append(name)
            if is_essential == "yes":
                essential.append(name)
        # What every Debian system has: the essential packages and what they need.
        self.base = self.closure(essential)

    @staticmethod
    def _names(field):
        """Every package named in a dependency field, each alternative included."""
        names = []
        for alternative in re.split(r"[,|]", field):
            name = alternative.strip().split(" ")[0].split(":")[0]
            if name:
                names.append(name)
        return names

    def closure(self, roots):
        seen = set()
        todo = list(roots)
        while todo:
            name = todo.pop()
            if name in seen:
                continue
            seen.add(name)
            todo.extend(self.depends.get(name, []))
            todo.extend(self.providers.get(name, []))
        return {name for name in seen if name in self.depends}


OWNERS = {}


def owner(path):
    if path not in OWNERS:
        OWNERS[path] = find_owner(path)
    return OWNERS[path]


def find_owner(path):
    """The package that installed the library at path. dpkg knows a file by the path its package
    ships it under, which on a merged /usr system may differ from the one the loader used."""
    candidates = [path, os.path.realpath(path)]
    for candidate in list(candidates):
        if candidate.startswith("/usr/"):
            candidates.append(candidate[len("/usr"):])
        else:
            candidates.append("/usr" + candidate)
    for candidate in candidates:
        result = run(["dpkg", "-S", candidate])
        for line in result.stdout.splitlines():
            if result.returncode == 0 and not line.startswith("diversion"):
                return line.split(":")[0].split(",")[0]
    fail("no package installed " + path)


def loaded_libraries(program):
    """soname -> resolved path of every library the loader maps for the program."""
    result = run(["ldd", program])
    if result.returncode != 0:
        fail("ldd %s failed: %s" % (program, result.stderr))
    libraries = {}
    for line in result.stdout.splitlines():
        line = line.strip()
        if "not found" in line:
            fail("%s: a library is not found: %s" % (os.path.basename(program), line))
        match = re.match(r"(\S+) => (/\S+) \(", line) or re.match(r"((/\S+)) \(", line)
        if match:
            libraries[os.path.basename(match.group(1))] = match.group(2)
    return libraries


def direct_needs(program):
    result = run(["objdump", "-p", program])
    return re.findall(r"^\s*NEEDED\s+(\S+)$", result.stdout, re.MULTILINE)


def check_libraries(folder, packages, listed):
    allowed_direct = packages.base | set(listed)
    allowed = packages.base | packages.closure(listed)
    for program in PROGRAMS:
        path = os.path.join(folder, program)
        libraries = loaded_libraries(path)
        for soname in direct_needs(path):
            if soname not in libraries:
                fail("%s needs %s, which ldd does not show" % (program, soname))
            package = owner(libraries[soname])
            if package not in allowed_direct:
                fail("%s links %s from %s, which is neither base system nor in the read-me" %
                     (program, soname, package))
        for soname, library in libraries.items():
            package = owner(library)
            if package not in allowed:
                fail("%s loads %s from %s, which no package of the read-me brings" %
                     (program, soname, package))
        print("%s: %d libraries, all from the base system or %s" %
              (program, len(libraries), " ".join(listed)))


def check_symbol_versions(folder):
    for program in PROGRAMS:
        result = run(["objdump", "-T", os.path.join(folder, program)])
        versions = set(re.findall(r"\b(GLIBC|GLIBCXX|CXXABI|GCC)_([0-9.]+)\b", result.stdout))
        runtime = sorted("%s_%s" % v for v in versions if v[0] != "GLIBC")
        if runtime:
            fail("%s takes the C++ runtime from a shared library: %s" % (program, runtime))
        glibc = max(tuple(int(n) for n in v[1].split(".")) for v in versions if v[0] == "GLIBC")
        if glibc > NEWEST_GLIBC:
            fail("%s needs GLIBC_%s, newer than Ubuntu 22.04's 2.35" %
                 (program, ".".join(map(str, glibc))))
        print("%s: newest symbol version GLIBC_%s" % (program, ".".join(map(str, glibc))))


def options(parser):
    parser.add_argument("--archive", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--into", required=True)


def run_checks(args):
    folder = unpack(args.archive, args.into)
    check_contents(folder)
    check_install_matches(folder, args.build_dir)
    listed = readme_packages(folder)
    check_libraries(folder, Packages(), listed)
    check_symbol_versions(folder)
    print("package ok")


if __name__ == "__main__":
    test_main(run_checks, options, programs=None)
