#!/usr/bin/env python3
"""Every source and header of the tree includes what it uses from the headers
the build precompiles (and from the platform's log).

The libraries and test executables compile with a precompiled header of
standard and GoogleTest headers, which every translation unit then sees
whether it includes them or not: a file that uses std::ifstream without
<fstream> builds with it and fails with -DQUORVIN_PCH=OFF. This check runs
the preprocessor over each file of the build's compile_commands.json (and
each file a unity batch gathers, and each of the tree's own headers those
reach), with the file's own flags but without the precompiled header, which
lists exactly the headers the file reaches on its own, and then looks for
names the precompiled headers declare. A name used where its header is not
reached is reported with the file and line.

Usage: include_check.py BUILD_DIR SOURCE_DIR
"""

import json
import os
import re
import shlex
import subprocess
import sys

# Names from the precompiled headers, each with the header files (as the
# preprocessor lists them, by the end of their path) that declare it. The
# name patterns skip comments and strings only roughly; see strip_comments.
NAMES = [
    (r"\bstd::(?:i|o)?fstream\b", ["/fstream"]),
    (r"^\s*(?:TEST|TEST_F|TEST_P)\s*\(|\b(?:EXPECT|ASSERT)_[A-Z_]+\s*\(|\bADD_FAILURE\s*\(|\bGTEST_SKIP\s*\(",
     ["gtest/gtest.h"]),
    (r"\b(?:MOCK_METHOD|EXPECT_CALL|ON_CALL)\s*\(", ["gmock/gmock.h"]),
    (r"\bstd::filesystem\b", ["/filesystem"]),
    (r"\bstd::function\b", ["bits/std_function.h"]),
    (r"\bstd::(?:multi)?map\b", ["bits/stl_map.h", "bits/stl_multimap.h"]),
    (r"\bstd::unordered_(?:multi)?map\b", ["bits/unordered_map.h"]),
    (r"\bstd::vector\b", ["bits/stl_vector.h"]),
    (r"\bstd::(?:optional|nullopt|make_optional)\b", ["/optional"]),
    (r"\bstd::(?:mutex|lock_guard)\b", ["bits/std_mutex.h"]),
    (r"\bstd::unique_lock\b", ["bits/unique_lock.h", "bits/std_mutex.h"]),
    (r"\bstd::(?:scoped_lock|recursive_mutex|timed_mutex|call_once|once_flag)\b", ["/mutex"]),
    (r"\bstd::(?:unique_ptr|make_unique)\b", ["bits/unique_ptr.h"]),
    (r"\bstd::(?:shared_ptr|make_shared|weak_ptr|enable_shared_from_this)\b", ["bits/shared_ptr.h"]),
    (r"\bstd::(?:string|to_string|stoi|stol|stoll|stoul|stoull|stof|stod)\b(?!_view)", ["bits/basic_string.h"]),
    (r"\bstd::(?:sort|stable_sort|partial_sort|nth_element|find|find_if|find_if_not|any_of|all_of|none_of|count|"
     r"count_if|remove|remove_if|unique|reverse|transform|min_element|max_element|minmax_element|clamp|"
     r"binary_search|rotate|shuffle|search|mismatch|is_sorted|for_each|generate|replace|replace_if|includes|"
     r"set_difference|set_intersection|set_union|merge|partition|stable_partition|adjacent_find)\s*\(",
     ["bits/stl_algo.h"]),
    (r"\bstd::(?:min|max|copy|copy_n|fill|fill_n|equal|lower_bound|upper_bound|lexicographical_compare)\s*[(<]",
     ["bits/stl_algobase.h", "bits/stl_algo.h"]),
    (r"\bstd::(?:sqrt|floor|ceil|round|lround|llround|fabs|pow|sin|cos|tan|asin|acos|atan|atan2|isnan|isfinite|"
     r"isinf|hypot|fmod|exp|log|log2|log10|trunc|nearbyint|lrint|rint|cbrt|copysign|signbit|fmin|fmax)\s*\(",
     ["/cmath", "bits/std_abs.h"]),
    (r"\b(?:std::)?u?int(?:8|16|32|64)_t\b|\b(?:std::)?u?intptr_t\b", ["stdint.h", "stdint-intn.h", "stdint-uintn.h",
                                                                        "/cstdint"]),
    (r"\b(?:std::)?(?:memcpy|memset|memcmp|memmove|memchr|strlen|strcmp|strncmp|strchr|strrchr|strstr|strerror|"
     r"strcpy|strncpy|strcat)\s*\(", ["/string.h", "/cstring"]),
]
# And the log of our own platform, which nearly every file uses: the test
# files, compiled in unity batches, once took it from another file of their
# batch (-DQUORVIN_UNITY_TESTS=OFF compiles them one by one).
NAMES.append((r"\bplatform::(?:logLine|format|formatV|setLogSink)\s*\(", ["platform/Log.h"]))
NAMES = [(re.compile(pattern, re.MULTILINE), headers) for pattern, headers in NAMES]


def strip_comments(text):
    """The text with comments and string and character literals blanked (their
    line breaks kept, so line numbers stay)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
        elif c == 'R' and text.startswith('R"', i):
            open_paren = text.find("(", i + 2)
            delim = text[i + 2:open_paren] if open_paren >= 0 else ""
            end = text.find(")" + delim + '"', open_paren + 1) if open_paren >= 0 else -1
            end = n if end < 0 else end + len(delim) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def flags_without_pch(command):
    """The compile command's flags for preprocessing, without the precompiled
    header, the output and the dependency files."""
    args = shlex.split(command)
    kept = []
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ", "-include"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD", "-Winvalid-pch") or arg.startswith("-include"):
            continue
        kept.append(arg)
    compiler = args[0]
    # A compiler launcher (ccache, or cmake -E env ... ccache) comes first.
    while compiler.endswith("ccache") or compiler.endswith("cmake") or "=" in compiler or compiler in ("-E", "env"):
        compiler, kept = kept[0], kept[1:]
    return compiler, kept


class IncludeGraph:
    """The headers a file reaches through its #include lines, found the way
    the compiler searches (the file's own folder for quoted names, then the
    -iquote, -I and -isystem folders, then the compiler's own), cached per
    file and search path. Conditional blocks are not evaluated: a header
    included under any condition counts as reached. Running the preprocessor
    instead took minutes of processor time for the whole tree."""

    INCLUDE = re.compile(r'^\s*#\s*include(_next)?\s*([<"])([^>"]+)[>"]', re.MULTILINE)

    def __init__(self):
        self.direct = {}  # (path, search) -> [included paths]
        self.system = {}  # compiler -> its own folders

    def compiler_folders(self, compiler):
        if compiler not in self.system:
            result = subprocess.run([compiler, "-xc++", "-std=c++20", "-E", "-v", "-"], input="",
                                    capture_output=True, text=True)
            folders, inside = [], False
            for line in result.stderr.splitlines():
                if line.startswith("#include <...> search starts here"):
                    inside = True
                elif line.startswith("End of search list"):
                    inside = False
                elif inside:
                    folders.append(os.path.normpath(line.strip()))
            self.system[compiler] = tuple(folders)
        return self.system[compiler]

    def search_paths(self, compiler, flags, directory):
        quote, angle = [], []
        i = 0
        while i < len(flags):
            flag = flags[i]
            for option, lists in (("-iquote", (quote,)), ("-I", (quote, angle)), ("-isystem", (quote, angle))):
                if flag == option and i + 1 < len(flags):
                    value = flags[i + 1]
                    i += 1
                elif flag.startswith(option) and len(flag) > len(option) and option != "-I" or \
                        option == "-I" and flag.startswith("-I") and len(flag) > 2:
                    value = flag[len(option):]
                else:
                    continue
                for folder in lists:
                    folder.append(os.path.normpath(os.path.join(directory, value)))
                break
            i += 1
        system = self.compiler_folders(compiler)
        return tuple(quote) + system, tuple(angle) + system

    def includes(self, path, search):
        key = (path, search)
        if key not in self.direct:
            found = []
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                text = ""
            quote, angle = search
            for match in self.INCLUDE.finditer(text):
                is_next, kind, name = match.groups()
                folders = (os.path.dirname(path),) + quote if kind == '"' else angle
                if is_next:
                    here = os.path.dirname(path)
                    folders = folders[folders.index(here) + 1:] if here in folders else folders
                for folder in folders:
                    candidate = os.path.normpath(os.path.join(folder, name))
                    if candidate != path and os.path.isfile(candidate):
                        found.append(candidate)
                        break
            self.direct[key] = found
        return self.direct[key]

    def reached(self, path, search):
        seen = {path}
        todo = [path]
        while todo:
            for header in self.includes(todo.pop(), search):
                if header not in seen:
                    seen.add(header)
                    todo.append(header)
        return seen


def uses(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = strip_comments(f.read())
    for pattern, headers in NAMES:
        match = pattern.search(text)
        if match:
            yield text.count("\n", 0, match.start()) + 1, match.group(0).strip(), headers


def unity_members(batch):
    members = []
    with open(batch) as f:
        for line in f:
            m = re.match(r'\s*#\s*include\s*"([^"]+)"', line)
            if m:
                members.append(m.group(1))
    return members


def main():
    build, source = map(os.path.abspath, sys.argv[1:3])
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    units = {}  # path -> (compiler, flags, directory)
    for entry in entries:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if not path.endswith((".cpp", ".cc", ".cxx")):
            continue
        compiler, flags = flags_without_pch(entry["command"])
        if "/Unity/unity_batch" in path:
            for member in unity_members(path):
                units.setdefault(os.path.normpath(os.path.join(os.path.dirname(path), member)),
                                 (compiler, flags, entry["directory"]))
        elif path.startswith(source + os.sep) and not path.startswith(build + os.sep):
            units.setdefault(path, (compiler, flags, entry["directory"]))

    problems = []
    graph = IncludeGraph()

    def report(path, reached):
        for line, name, headers in uses(path):
            if not any(r.endswith(h) for r in reached for h in headers):
                shown = os.path.relpath(path, source)
                problems.append(f"{shown}:{line}: uses {name} without including {headers[0].lstrip('/')} "
                                f"(or a header that does)")

    headers_seen = {}
    for path, (compiler, flags, directory) in sorted(units.items()):
        search = graph.search_paths(compiler, flags, directory)
        reached = graph.reached(path, search)
        report(path, reached)
        for header in reached:
            if header.startswith(source + os.sep) and not header.startswith(build + os.sep) and \
                    header.endswith(".h"):
                headers_seen.setdefault(header, search)
    for header, search in sorted(headers_seen.items()):
        report(header, graph.reached(header, search))

    for problem in sorted(problems):
        print(problem)
    print(f"{len(units)} sources and {len(headers_seen)} headers checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
