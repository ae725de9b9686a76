#!/usr/bin/env python3
"""Groups one test executable's sources into unity batches that compile.

A unity batch compiles several test files as one translation unit, which saves
about two fifths of their compile time. File-level helpers would then meet: two
files that each define a `clearTo` in an anonymous namespace, or one that says
`using namespace X;` before another that defines a name X also has, no longer
compile together. So each file is scanned for the names it defines at file
level (in clang-format's layout, declarations start in column 0: functions,
classes, structs, enums, variables, aliases, macros, matchers) and for its
file-level using-directives, and the files are grouped so that:

  - no two files of a batch define the same name;
  - a batch holds files of at most one set of using-directives, after the files
    with none, so that a directive reaches no file that did not ask for it.

The scan is conservative: anything in column 0 that looks like a definition
counts, so a false match only keeps two files apart.

  unity_groups.py BATCH_SIZE FILE...   prints "group<TAB>file" lines, in the
                                       order the files go into their batch
"""
import re
import sys

KEYWORDS = {
    "alignas", "auto", "bool", "char", "class", "const", "constexpr", "consteval", "constinit", "double", "enum",
    "explicit", "extern", "float", "friend", "inline", "int", "long", "namespace", "noexcept", "operator", "return",
    "short", "signed", "static", "struct", "template", "thread_local", "typedef", "typename", "union", "unsigned",
    "using", "virtual", "void", "volatile", "size_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t", "int8_t",
    "int16_t", "int32_t", "int64_t", "std", "if", "for", "while", "switch", "else", "do", "case", "default", "new",
    "delete", "true", "false", "nullptr", "this", "sizeof", "decltype",
}
# Test-defining macros: they define no name another file could meet.
TEST_MACROS = re.compile(r"^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|TYPED_TEST_SUITE|TYPED_TEST_SUITE_P|"
                         r"REGISTER_TYPED_TEST_SUITE_P|INSTANTIATE_TEST_SUITE_P|INSTANTIATE_TYPED_TEST_SUITE_P|"
                         r"GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST|OBJECT_DEFINE_CLASS)\s*\(")
# Macros that define a name: their first argument.
NAMING_MACROS = re.compile(r"^(MATCHER|MATCHER_P\d*|ACTION|ACTION_P\d*|ACTION_TEMPLATE|OBJECT_DECLARE_CLASS)\s*\(\s*(\w+)")
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")


def strip_comments_and_strings(text):
    # Raw strings first (their bodies may hold anything, in any column), then
    # comments, character and string literals.
    text = re.sub(r'R"([^(\s]*)\((.*?)\)\1"', lambda m: '""' + "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"'(\\.|[^'\\\n])*'", "''", text)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    return text


def strip_template_arguments(line):
    out, depth = [], 0
    for ch in line:
        if ch == "<":
            depth += 1
        elif ch == ">" and depth:
            depth -= 1
        elif depth == 0:
            out.append(ch)
    return "".join(out)


def scan(path):
    """({name: how it is declared}, file-level using-directives). A name declared
    the same way in two files (the same using-declaration or alias) may meet;
    a definition (None) meets nothing of its name."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = strip_comments_and_strings(f.read())
    names, directives = {}, set()
    for line in text.split("\n"):
        if not line or line[0] in " \t}{)#" and not line.startswith("#define"):
            continue
        if line.startswith("#define"):
            m = re.match(r"#define\s+(\w+)", line)
            if m:
                names[m.group(1)] = None
            continue
        m = re.match(r"using\s+namespace\s+([\w:]+)\s*;", line)
        if m:
            directives.add(m.group(1))
            continue
        m = NAMING_MACROS.match(line)
        if m:
            names[m.group(2)] = None
            continue
        if TEST_MACROS.match(line) or re.match(r"(namespace\b|template\s*<|extern\s+\"|\"\")", line):
            continue
        m = re.match(r"using\s+(\w+)\s*=", line)  # an alias
        if m:
            names[m.group(1)] = " ".join(line.split())
            continue
        m = re.match(r"using\s+([\w:]+)\s*;", line)  # a using-declaration brings one name in
        if m:
            names[m.group(1).split("::")[-1]] = m.group(1).lstrip(":")
            continue
        m = re.match(r"(?:(?:static|inline|constexpr|const|extern)\s+)*(?:class|struct|union|enum(?:\s+class|\s+struct)?)"
                     r"\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)", line)
        if m:
            names[m.group(1)] = None
            continue
        # A function or variable: the last identifier before the first
        # bracket, brace, '=' or ';' once template arguments are gone.
        plain = strip_template_arguments(line)
        m = re.match(r"([^(={;\[]*)", plain)
        words = [w for w in IDENTIFIER.findall(m.group(1) if m else plain) if w not in KEYWORDS]
        if "operator" in plain.split("(")[0]:
            op = re.search(r"operator\s*([^\s(]+|\(\))", plain)
            names["operator" + (op.group(1) if op else "")] = None
        elif words:
            names[words[-1]] = None
    return names, directives


def clash(a, b):
    """Whether two {name: declaration} maps cannot share a translation unit."""
    return any(b[n] is None or a[n] is None or a[n] != b[n] for n in a.keys() & b.keys())


def group(paths, batch_size):
    scanned = {p: scan(p) for p in paths}
    # Most-constrained files first: those clashing with many others.
    clashes = {p: {q for q in paths if q != p and clash(scanned[p][0], scanned[q][0])} for p in paths}
    order = sorted(paths, key=lambda p: (-len(clashes[p]), p))
    batches = []  # each: {"files": [...], "names": {name: declaration}, "directives": frozenset or None}
    for p in order:
        names, directives = scanned[p]
        key = frozenset(directives)
        fits = [b for b in batches
                if len(b["files"]) < batch_size and not clash(b["names"], names)
                and (not key or b["directives"] in (None, key))]
        if fits:
            batch = min(fits, key=lambda b: len(b["files"]))
        else:
            batch = {"files": [], "names": {}, "directives": None}
            batches.append(batch)
        batch["files"].append(p)
        batch["names"].update(names)
        if key:
            batch["directives"] = key
    lines = []
    for index, batch in enumerate(sorted(batches, key=lambda b: sorted(b["files"]))):
        # Files with using-directives last, so that theirs reach no other file.
        files = sorted(batch["files"], key=lambda p: (bool(scanned[p][1]), p))
        lines += [f"{index}\t{p}" for p in files]
    return lines


def main():
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    batch_size = max(1, int(sys.argv[1]))
    print("\n".join(group(sys.argv[2:], batch_size)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
