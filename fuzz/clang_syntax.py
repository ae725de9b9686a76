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

The parse of every source takes minutes on one core, so it runs as parts that
can run side by side, after one step that makes the precompiled headers:

  clang_syntax.py precompile COMPILE_COMMANDS CLANGXX FOLDER TARGET...
      makes clang's precompiled headers in FOLDER, with FOLDER/headers.json
      naming the one made for each header (null where none could be made).
  clang_syntax.py parse COMPILE_COMMANDS CLANGXX FOLDER PART PARTS TARGET...
      parses part PART (0 to PARTS - 1) of the sources: every PARTS-th source
      of the sorted list from the PART-th, so that each part has a share of
      every library. A header FOLDER has no precompiled one for is parsed
      in full.

Exits 1 when a source does not parse, or when the targets (or the part)
compile none.
"""
import json
import os
import re
import shlex
import subprocess
import sys

OBJECT_OF_TARGET = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir/")
MANIFEST = "headers.json"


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
    """(directory, source, arguments) of each source the targets compile, sorted by source."""
    work = []
    for entry in database:
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        output = arguments[arguments.index("-o") + 1] if "-o" in arguments else ""
        target = OBJECT_OF_TARGET.search(output)
        if target and target.group(1) in targets and not entry["file"].endswith("cmake_pch.hxx.cxx"):
            work.append((entry["directory"], entry["file"], arguments))
    return sorted(work, key=lambda item: (item[1], item[0]))


def make_headers(work, clang, folder):
    """Makes the precompiled headers the sources use; 0."""
    os.makedirs(folder, exist_ok=True)
    made = {}
    for directory, source, arguments in work:
        command, header = clang_command(arguments, clang)
        if header and header not in made:
            output = os.path.join(folder, f"{len(made)}.pch")
            made[header] = precompile(header, command, directory, source, output)
    with open(os.path.join(folder, MANIFEST), "w", encoding="utf-8") as file:
        json.dump(made, file, indent=1)
    print(f"clang made {sum(1 for pch in made.values() if pch)} of {len(made)} precompiled headers in {folder}")
    return 0


def parse_part(work, clang, folder, part, parts):
    """Parses the sources of `part`; 1 when one does not parse."""
    mine = work[part::parts]
    if not mine:
        print(f"part {part} of {parts} has none of the {len(work)} sources: fewer parts are enough")
        return 1
    try:
        with open(os.path.join(folder, MANIFEST), encoding="utf-8") as file:
            made = json.load(file)
    except (OSError, ValueError):
        print(f"no precompiled headers in {folder}: every source is parsed in full")
        made = {}

    failed = 0
    quick = 0
    for directory, source, arguments in mine:
        command, header = clang_command(arguments, clang)
        pch = made.get(header)
        if pch and os.path.exists(pch):
            done = subprocess.run(command + ["-include-pch", pch], cwd=directory, capture_output=True, text=True)
            if done.returncode == 0:
                quick += 1
                continue
        done = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        if done.returncode != 0:
            failed += 1
            print(f"clang cannot parse {source}:\n{done.stderr}")
    print(f"clang parsed part {part} of {parts}: {len(mine)} of {len(work)} sources ({quick} with a precompiled "
          f"header); {failed} of them did not parse")
    return 1 if failed else 0


def main():
    if len(sys.argv) < 6 or sys.argv[1] not in ("precompile", "parse"):
        print(__doc__)
        return 2
    mode, database_path, clang, folder = sys.argv[1:5]
    rest = sys.argv[5:]
    if mode == "parse":
        if len(rest) < 3 or not rest[0].isdigit() or not rest[1].isdigit() or int(rest[0]) >= int(rest[1]):
            print(__doc__)
            return 2
        part, parts, rest = int(rest[0]), int(rest[1]), rest[2:]
    with open(database_path, encoding="utf-8") as file:
        work = sources_of(json.load(file), set(rest))
    if not work:
        print(f"no source of {sorted(set(rest))} in {database_path}")
        return 1
    if mode == "precompile":
        return make_headers(work, clang, folder)
    return parse_part(work, clang, folder, part, parts)


if __name__ == "__main__":
    sys.exit(main())
