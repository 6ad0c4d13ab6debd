#!/usr/bin/env python3
"""Fails when two files compiled in one batch define a file-local function or
variable of the same name.

A batch (CMake's unity build) is one translation unit that includes several
.cpp files. Names in an unnamed namespace or declared `static` at namespace
scope stop being private to their file there: two helpers `Grow(Box&)` and
`Grow(Poly&, double)` become overloads of each other, and a call may bind to
the other file's helper without a word from the compiler. A name is reported
whatever namespaces enclose it, since an unnamed namespace inside `bv` is seen
by every later file's code in `bv`.

The batches are read as the build forms them: every unity source listed in the
build folder's compile_commands.json, and the files each one includes. The
targets named with --target must each have at least one batch, so a build that
stopped batching a target cannot pass unseen.

    check_batch_names.py --build-dir BUILD [--target NAME=BINARY_DIR ...]
    check_batch_names.py --files A.cpp B.cpp ...   (one batch, given directly)
    check_batch_names.py --not-batched             (a build without batches)
"""

import argparse
import json
import os
import re
import sys

# CTest's SKIP_RETURN_CODE for this script.
SKIPPED = 77

UNITY_SOURCE = re.compile(r"/CMakeFiles/(?P<target>[^/]+)\.dir/Unity/unity_(?P<index>\d+)_(?:c|cxx)\.(?:c|cxx)$")
UNITY_INCLUDE = re.compile(r'^\s*#\s*include\s+"(?P<path>[^"]+)"\s*$')

KEYWORDS = {
    "alignas", "alignof", "asm", "auto", "bool", "break", "case", "catch", "char", "char8_t", "char16_t",
    "char32_t", "class", "co_await", "co_return", "co_yield", "concept", "const", "consteval", "constexpr",
    "constinit", "const_cast", "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast",
    "else", "enum", "explicit", "export", "extern", "false", "final", "float", "for", "friend", "goto", "if",
    "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "nullptr", "operator", "override",
    "private", "protected", "public", "register", "reinterpret_cast", "requires", "return", "short",
    "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template", "this",
    "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "__attribute__",
}
CLASS_KEYS = {"class", "struct", "union", "enum"}
# Statements that declare no function or variable.
NO_NAMES = {"using", "typedef", "static_assert", "friend", "namespace", "concept", "asm"}
# Their parenthesised argument belongs to them, not to a declarator.
PAREN_OWNERS = {"decltype", "alignas", "__attribute__", "noexcept", "sizeof", "alignof", "requires"}


class ParseError(Exception):
    pass


class Token:
    __slots__ = ("text", "line")

    def __init__(self, text, line):
        self.text = text
        self.line = line

    def __repr__(self):
        return f"{self.text}@{self.line}"


IDENT_START = re.compile(r"[A-Za-z_]")
IDENT = re.compile(r"[A-Za-z_0-9]*")
NUMBER = re.compile(r"\.?[0-9](?:[eEpP][+-]|[0-9A-Za-z_.']|)*")
STRING_PREFIX = re.compile(r"(?:u8|u|U|L)?R?$")


def tokenize(text):
    """Tokens of C++ source without comments, preprocessor lines or literal contents.
    A string literal becomes the token '""', a character literal "''"."""
    tokens = []
    i, n, line = 0, len(text), 1
    at_line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            at_line_start = True
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if c == "\\" and text.startswith("\n", i + 1):
            i += 2
            line += 1
            continue
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            if end < 0:
                raise ParseError(f"line {line}: comment never closed")
            line += text.count("\n", i, end)
            i = end + 2
            continue
        if c == "#" and at_line_start:
            # A directive runs to the end of its line, joined lines included.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and text.startswith("\n", i + 1):
                    line += 1
                    i += 1
                elif text.startswith("/*", i):
                    end = text.find("*/", i + 2)
                    if end < 0:
                        raise ParseError(f"line {line}: comment never closed")
                    line += text.count("\n", i, end)
                    i = end + 1
                i += 1
            continue
        at_line_start = False
        if IDENT_START.match(c):
            end = IDENT.match(text, i + 1).end()
            word = text[i:end]
            if end < n and text[end] in "\"'" and STRING_PREFIX.match(word):
                i = skip_literal(text, i, end, tokens, line)
                line = tokens[-1].line
                continue
            tokens.append(Token(word, line))
            i = end
            continue
        if c in "\"'":
            i = skip_literal(text, i, i, tokens, line)
            line = tokens[-1].line
            continue
        if c.isdigit() or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            end = NUMBER.match(text, i).end()
            tokens.append(Token(text[i:end], line))
            i = end
            continue
        if text.startswith("::", i) or text.startswith("->", i):
            tokens.append(Token(text[i:i + 2], line))
            i += 2
            continue
        tokens.append(Token(c, line))
        i += 1
    return tokens


def skip_literal(text, start, quote_at, tokens, line):
    """Appends the literal starting at `start` (its quote at `quote_at`) as one
    token carrying the line it ends on, and returns the index after it."""
    prefix = text[start:quote_at]
    quote = text[quote_at]
    if quote == '"' and prefix.endswith("R"):
        open_paren = text.find("(", quote_at)
        if open_paren < 0:
            raise ParseError(f"line {line}: raw string without its parenthesis")
        delimiter = ")" + text[quote_at + 1:open_paren] + '"'
        end = text.find(delimiter, open_paren)
        if end < 0:
            raise ParseError(f"line {line}: raw string never closed")
        end += len(delimiter)
    else:
        end = quote_at + 1
        while True:
            if end >= len(text) or text[end] == "\n":
                raise ParseError(f"line {line}: {quote}literal{quote} never closed")
            if text[end] == "\\":
                end += 2
                continue
            if text[end] == quote:
                end += 1
                break
            end += 1
    line += text.count("\n", start, end)
    tokens.append(Token(quote * 2, line))
    return end


def closing(tokens, i, open_text, close_text):
    """Index of the token closing the bracket at `i`."""
    depth = 0
    for j in range(i, len(tokens)):
        text = tokens[j].text
        if text == open_text:
            depth += 1
        elif text == close_text:
            depth -= 1
            if depth == 0:
                return j
    raise ParseError(f"line {tokens[i].line}: '{open_text}' never closed")


def closing_any(tokens, i):
    """Index of the token closing the (, [ or { at `i`, through nested brackets of every kind."""
    stack = []
    pairs = {"(": ")", "[": "]", "{": "}"}
    for j in range(i, len(tokens)):
        text = tokens[j].text
        if text in pairs:
            stack.append(pairs[text])
        elif text in (")", "]", "}"):
            if not stack or stack.pop() != text:
                raise ParseError(f"line {tokens[j].line}: '{text}' does not match")
            if not stack:
                return j
    raise ParseError(f"line {tokens[i].line}: '{tokens[i].text}' never closed")


class FileLocalNames:
    """The names a file's namespace-scope code makes file-local, each with the
    line of its first declaration."""

    def __init__(self, text):
        self.tokens = tokenize(text)
        self.names = {}
        self.open_namespaces = 0
        self.namespace_body(0, local=False)

    def namespace_body(self, i, local):
        """Reads declarations from `i` to the '}' closing the namespace (to the end
        for the file itself); returns the index after that '}', or None at the end."""
        tokens = self.tokens
        while i < len(tokens):
            text = tokens[i].text
            if text == "}":
                if self.open_namespaces == 0:
                    raise ParseError(f"line {tokens[i].line}: '}}' closes no namespace")
                return i + 1
            if text == ";":
                i += 1
                continue
            j = i + 1 if text == "inline" and i + 1 < len(tokens) and tokens[i + 1].text == "namespace" else i
            if tokens[j].text == "namespace":
                k = j + 1
                named = False
                while k < len(tokens) and tokens[k].text not in ("{", ";", "="):
                    named = True
                    k += 1
                if k < len(tokens) and tokens[k].text == "{":
                    i = self.inner_body(k, local or not named)
                    continue
            if text == "extern" and i + 2 < len(tokens) and tokens[i + 1].text == '""' and tokens[i + 2].text == "{":
                i = self.inner_body(i + 2, local)
                continue
            i = self.statement(i, local)
        return None

    def inner_body(self, brace, local):
        """Reads a namespace's (or linkage block's) body from its '{' at `brace`."""
        self.open_namespaces += 1
        end = self.namespace_body(brace + 1, local)
        self.open_namespaces -= 1
        if end is None:
            raise ParseError(f"line {self.tokens[brace].line}: '{{' never closed")
        return end

    def statement(self, i, local):
        """Reads one declaration at namespace scope; returns the index after it."""
        tokens = self.tokens
        parts = []
        has_eq = False
        init_list = False  # inside a constructor's member initialisers
        while i < len(tokens):
            text = tokens[i].text
            if text in ("(", "["):
                end = closing_any(tokens, i)
                parts.extend(tokens[i:end + 1])
                i = end + 1
                continue
            if text in (")", "]"):
                raise ParseError(f"line {tokens[i].line}: '{text}' opens nothing")
            if text == "template" and i + 1 < len(tokens) and tokens[i + 1].text == "<":
                end = angle_end(tokens, i + 1)
                parts.extend(tokens[i:end + 1])
                i = end + 1
                continue
            if text == ";":
                i += 1
                break
            if text == "}":
                break  # a statement without its ';' (a macro) at the end of a namespace
            if text == "=" and not is_operator_part(tokens, i):
                has_eq = True
            if text == ":" and parts and parts[-1].text == ")" and not has_eq:
                init_list = True
            if text == "{":
                end = closing(tokens, i, "{", "}")
                kind = self.brace_kind(parts, has_eq, init_list)
                if kind == "body":
                    self.declare(parts, local)
                    return end + 1
                parts.append(Token("{}" if kind == "initializer" else "{class}", tokens[i].line))
                i = end + 1
                continue
            parts.append(tokens[i])
            i += 1
        self.declare(parts, local)
        return i

    @staticmethod
    def brace_kind(parts, has_eq, init_list):
        if has_eq:
            return "initializer"
        if init_list:
            # `a_{1}` initialises a member; the body follows a ')' or '}'.
            return "body" if parts[-1].text in (")", "{}") else "initializer"
        words = strip_prefixes(parts)
        if any(t.text in CLASS_KEYS for t in words) and not any(t.text == "(" for t in words):
            return "class"
        if any(t.text == "(" for t in words):
            return "body"
        return "initializer"

    def declare(self, parts, local):
        words = strip_prefixes(parts)
        if not words or words[0].text in NO_NAMES:
            return
        if words[0].text == "template" or words[0].text == "extern" and len(words) > 1 and words[1].text == "template":
            return  # an explicit instantiation
        specifiers = []
        for t in words:
            if t.text in ("(", "=", "{}"):
                break
            specifiers.append(t.text)
        is_static = "static" in specifiers
        if not (local or is_static):
            return
        if any(t.text in CLASS_KEYS for t in words[:1]) or any(t.text == "{class}" for t in words):
            return  # a type; two of one name in a batch do not compile
        for name, line in declarator_names(words):
            self.names.setdefault(name, line)


def strip_prefixes(parts):
    """The statement without its template headers and attributes."""
    i = 0
    while i < len(parts):
        text = parts[i].text
        if text == "template" and i + 1 < len(parts) and parts[i + 1].text == "<":
            i = angle_end(parts, i + 1) + 1
        elif text == "[" and i + 1 < len(parts) and parts[i + 1].text == "[":
            i = closing_any(parts, i) + 1
        elif text in ("alignas", "__attribute__") and i + 1 < len(parts) and parts[i + 1].text == "(":
            i = closing_any(parts, i + 1) + 1
        else:
            break
    return parts[i:]


def angle_end(parts, i):
    """Index of the '>' closing the template argument list opened at `i`."""
    depth = 0
    j = i
    while j < len(parts):
        text = parts[j].text
        if text in ("(", "[", "{"):
            j = closing_any(parts, j) + 1
            continue
        if text == "<":
            depth += 1
        elif text == ">":
            depth -= 1
            if depth == 0:
                return j
        j += 1
    raise ParseError(f"line {parts[i].line}: template argument list never closed")


def declarator_names(words):
    """(name, line) of each declarator of a declaration: `int a = 1, *b;` gives a
    and b, `std::vector<int> Make(int n)` gives Make. A declaration whose name
    is its first word (a macro's use, `TEST(Suite, Name) {...}`) gives none."""
    names = []
    i = 0
    declarator_start = 0
    while i < len(words):
        found = declarator_name(words, i, declarator_start)
        if found is None:
            break
        name, line, end = found
        names.append((name, line))
        # The next declarator follows a ',' at the top level of this one's end.
        i = end
        while i < len(words) and words[i].text != ",":
            if words[i].text in ("(", "[", "{"):
                i = closing_any(words, i) + 1
            elif words[i].text == "<" and is_template_open(words, i) and angle_end_or_none(words, i) is not None:
                i = angle_end(words, i) + 1
            else:
                i += 1
        i += 1
        declarator_start = i
    return names


def is_operator_part(tokens, i):
    """Whether the '=' at `i` belongs to an operator (==, <=, +=, operator=...) rather than an initialiser."""
    before = tokens[i - 1].text if i > 0 else ""
    after = tokens[i + 1].text if i + 1 < len(tokens) else ""
    return before in ("operator", "=", "!", "<", ">", "+", "-", "*", "/", "%", "&", "|", "^") or after == "="


def angle_end_or_none(parts, i):
    try:
        return angle_end(parts, i)
    except ParseError:
        return None  # a less-than in an expression


def is_template_open(words, i):
    return i > 0 and re.fullmatch(r"[A-Za-z_]\w*", words[i - 1].text) is not None and words[i - 1].text not in KEYWORDS


def declarator_name(words, i, declarator_start):
    """(name, line, index after the name) of the declarator at `i`, or None."""
    last = None  # index of the last identifier seen
    while i < len(words):
        text = words[i].text
        if text == "operator":
            j = i + 1
            symbol = ""
            if j < len(words) and words[j].text == "(":
                symbol, j = "()", j + 2
            else:
                while j < len(words) and words[j].text != "(":
                    symbol += words[j].text
                    j += 1
            if i == 0 or words[i - 1].text == "::":
                return None
            return "operator" + symbol, words[i].line, j
        if text == "<" and is_template_open(words, i):
            i = angle_end(words, i) + 1
            continue
        if text == "(" and i > 0 and words[i - 1].text in PAREN_OWNERS:
            i = closing_any(words, i) + 1
            continue
        if text == "(" and i + 1 < len(words) and words[i + 1].text in ("*", "&", "&&"):
            # A pointer to a function: `void (*hook)(int)`.
            j = i + 1
            while j < len(words) and not is_name(words[j].text):
                j += 1
            if j < len(words):
                return words[j].text, words[j].line, closing_any(words, i) + 1
            return None
        if text in ("(", "[", "=", "{}", ",", ":", "->"):
            break
        if is_name(text):
            last = i
        i += 1
    if last is None or last == declarator_start and declarator_start == 0:
        return None  # no type before the name: a macro's use
    if last > 0 and words[last - 1].text == "::":
        return None  # a qualified name: something declared elsewhere
    return words[last].text, words[last].line, last + 1


def is_name(text):
    return re.fullmatch(r"[A-Za-z_]\w*", text) is not None and text not in KEYWORDS


def file_local_names(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    try:
        return FileLocalNames(text).names
    except ParseError as error:
        raise ParseError(f"{path}: {error}") from None


def unity_includes(path):
    files = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            match = UNITY_INCLUDE.match(line)
            if match:
                files.append(match.group("path"))
    return files


def collisions(files, root=None):
    """Messages for every name file-local in two or more of `files` (one batch)."""
    first_seen = {}
    found = {}
    for path in files:
        for name, line in sorted(file_local_names(path).items()):
            where = f"{shown(path, root)}:{line}"
            if name in first_seen:
                found.setdefault(name, [first_seen[name]]).append(where)
            else:
                first_seen[name] = where
    return [f"'{name}' is file-local in {' and '.join(places)}" for name, places in sorted(found.items())]


def shown(path, root):
    if root and os.path.commonpath([root, os.path.abspath(path)]) == root:
        return os.path.relpath(path, root)
    return path


def build_batches(build_dir):
    """{target: [(unity source, [included files])]} from the build's compile_commands.json."""
    commands = os.path.join(build_dir, "compile_commands.json")
    if not os.path.isfile(commands):
        raise ParseError(f"{commands} is missing (CMAKE_EXPORT_COMPILE_COMMANDS)")
    with open(commands, encoding="utf-8") as f:
        entries = json.load(f)
    batches = {}
    for entry in entries:
        source = os.path.join(entry.get("directory", ""), entry["file"])
        match = UNITY_SOURCE.search(source.replace(os.sep, "/"))
        if match:
            batches.setdefault(match.group("target"), []).append((source, unity_includes(source)))
    for target in batches:
        batches[target].sort(key=lambda batch: int(UNITY_SOURCE.search(batch[0]).group("index")))
    return batches


def check_build(build_dir, expected_targets, root):
    batches = build_batches(build_dir)
    problems = []
    if not batches:
        problems.append(f"no batches in {build_dir}: the build compiles no target in batches")
    for target, binary_dir in expected_targets:
        unity_dir = os.path.join(binary_dir, "CMakeFiles", f"{target}.dir", "Unity")
        if not any(os.path.dirname(source) == unity_dir for source, _ in batches.get(target, [])):
            problems.append(f"{target} is meant to compile in batches, but the build has none in {unity_dir}")
    files_checked = 0
    for target, target_batches in sorted(batches.items()):
        for source, files in target_batches:
            if not files:
                problems.append(f"{source} includes no file")
                continue
            files_checked += len(files)
            for message in collisions(files, root):
                problems.append(f"{target}, batch {os.path.basename(source)}: {message}")
    count = sum(len(b) for b in batches.values())
    print(f"{count} batches of {len(batches)} targets, {files_checked} files read")
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir")
    parser.add_argument("--source-dir", help="shown paths are relative to it")
    parser.add_argument("--target", action="append", default=[], metavar="NAME=BINARY_DIR",
                        help="a target the build compiles in batches")
    parser.add_argument("--files", nargs="+", help="the files of one batch")
    parser.add_argument("--not-batched", action="store_true")
    args = parser.parse_args(argv)
    if args.not_batched:
        print("skipped: this build compiles file by file (-DBRENVIK_UNITY=OFF), so no two files share a batch")
        return SKIPPED
    root = os.path.abspath(args.source_dir) if args.source_dir else None
    try:
        if args.files:
            problems = collisions(args.files, root)
        elif args.build_dir:
            targets = []
            for entry in args.target:
                name, sep, binary_dir = entry.partition("=")
                if not sep:
                    parser.error(f"--target {entry}: NAME=BINARY_DIR expected")
                targets.append((name, binary_dir))
            problems = check_build(args.build_dir, targets, root)
        else:
            parser.error("--build-dir or --files is needed")
    except (ParseError, OSError, ValueError) as error:
        print(f"cannot check the batches: {error}", file=sys.stderr)
        return 2
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problems: helpers of one name in one batch can bind a call to the other "
              "file's helper; give them names of their own")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
