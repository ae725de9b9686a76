#!/usr/bin/env python3
"""Has clang parse every source that the given targets compile.

The build's compilation database (compile_commands.json) says which sources
each target compiles and with which flags; each command runs again with clang
and -fsyntax-only, without the object file. The build's precompiled header,
which another compiler made, is made again by clang, once, and used in its
place: it cuts the parse of a library source to about a third. A source that
does not parse with it is parsed again without it, so that only the source's
own text can fail. The fuzzing build compiles with clang what the test build
compiles with g++: a construct that only g++ takes fails here.

Usage: clang_syntax.py COMPILE_COMMANDS CLANGXX JOBS TARGET...
Exits 1 when a source does not parse, or when the targets compile none.
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

OBJECT_OF_TARGET = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir/")


def clang_command(arguments, clang):
    """The compile command as a clang parse, and the precompiled header it names."""
    command = [clang, "-fsyntax-only"]
    header = None
    skip = False
    for i, argument in enumerate(arguments[1:], 1):
        if skip:
            skip = False
        elif argument == "-o":
            skip = True
        elif argument == "-include" and arguments[i + 1].endswith("cmake_pch.hxx"):
            skip = True
            header = arguments[i + 1]
        elif argument not in ("-c", "-Winvalid-pch"):
            command.append(argument)
    return command, header


def precompile(header, command, directory, source, output):
    """clang's precompiled `header` at `output`, made with the flags of the
    parse `command` of `source`; None when it cannot be made."""
    flags = [argument for argument in command[2:] if argument != source]
    done = subprocess.run([command[0], "-x", "c++-header", *flags, header, "-o", output], cwd=directory,
                          capture_output=True)
    return output if done.returncode == 0 else None


def sources_of(database, targets):
    """(directory, source, arguments) of each source the targets compile."""
    for entry in database:
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        output = arguments[arguments.index("-o") + 1] if "-o" in arguments else ""
        target = OBJECT_OF_TARGET.search(output)
        if target and target.group(1) in targets and not entry["file"].endswith("cmake_pch.hxx.cxx"):
            yield entry["directory"], entry["file"], arguments


def main():
    database_path, clang, jobs, targets = sys.argv[1], sys.argv[2], int(sys.argv[3]), set(sys.argv[4:])
    with open(database_path, encoding="utf-8") as file:
        database = json.load(file)
    work = list(sources_of(database, targets))
    if not work:
        print(f"no source of {sorted(targets)} in {database_path}")
        return 1

    folder = tempfile.TemporaryDirectory()
    commands = []
    precompiled = {}
    for directory, source, arguments in work:
        command, header = clang_command(arguments, clang)
        if header and header not in precompiled:
            output = os.path.join(folder.name, f"{len(precompiled)}.pch")
            precompiled[header] = precompile(header, command, directory, source, output)
        commands.append((directory, source, command, precompiled.get(header)))

    def parse(item):
        directory, source, command, header = item
        if header:
            done = subprocess.run(command + ["-include-pch", header], cwd=directory, capture_output=True, text=True)
            if done.returncode == 0:
                return source, 0, "", True
        done = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        return source, done.returncode, done.stderr, False

    failed = 0
    quick = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, status, errors, precompiled_used in pool.map(parse, commands):
            quick += precompiled_used
            if status != 0:
                failed += 1
                print(f"clang cannot parse {source}:\n{errors}")
    print(f"clang parsed {len(work)} sources of {len(targets)} targets ({quick} with its precompiled header); "
          f"{failed} of them did not parse")
    folder.cleanup()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
