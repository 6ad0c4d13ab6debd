#!/usr/bin/env python3
"""The batch name check on small fixtures: a pair of files whose helpers collide,
a pair that shares names only where a batch keeps them apart, and build folders
made up around them."""

import contextlib
import io
import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(HERE))
import check_batch_names as check  # noqa: E402

FIXTURES = os.path.join(HERE, "batch_names")
COLLIDE = [os.path.join(FIXTURES, name) for name in ("collide_a.cpp", "collide_b.cpp")]
APART = [os.path.join(FIXTURES, name) for name in ("apart_a.cpp", "apart_b.cpp")]


def run_main(*argv):
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
        status = check.main(list(argv))
    return status, out.getvalue()


class FileLocalNames(unittest.TestCase):
    CASES = [
        # (source, the file-local names it declares)
        ("namespace { void F(int); int G(double d) { return 0; } }", {"F", "G"}),
        ("static int Count(int) { return 1; } int Public() { return 0; }", {"Count"}),
        ("namespace bv { static const double kEps = 1e-9; double kPublic = 1; }", {"kEps"}),
        ("namespace a::b { namespace { int x = 1, *y = nullptr, z{3}; } }", {"x", "y", "z"}),
        ("namespace { std::map<int, std::pair<int, int>> Make(int a, int b = 2) { return {}; } }", {"Make"}),
        ("namespace { template <typename T, typename = void> T Twice(T t) { return t + t; } }", {"Twice"}),
        ("namespace { const char* const kNames[] = {\"}\", \"{\"}; }", {"kNames"}),
        ("namespace { auto kLess = [](int a, int b) { return a < b; }; }", {"kLess"}),
        ("namespace { void (*gHook)(int) = nullptr; }", {"gHook"}),
        ("namespace { bool operator==(const A& a, const A& b) { return a.v == b.v; } }", {"operator=="}),
        ("namespace { std::atomic<int> gCount{0}; [[maybe_unused]] constexpr int kA = 1 << 3; }", {"gCount", "kA"}),
        ("namespace { auto Area(const P& p) -> decltype(p.x) { return p.x; } }", {"Area"}),
        # Types, aliases and a macro's use declare no function or variable.
        ("namespace { struct S { static int n; void F(); }; enum class E { A = 1 }; using T = int; }", set()),
        ("namespace { TEST(Suite, Name) { static int n = 0; } }", set()),
        ("namespace { class Fixture : public ::testing::Test {}; TEST_F(Fixture, Runs) {} }", set()),
        # Code inside a function, and members defined out of their class.
        ("int F() { static int calls; namespace_thing(); return calls; }", set()),
        ("S::S(int a) : a_(a), b_{a} { static int z; } void S::F() {}", set()),
        ("extern \"C\" { static void OnSignal(int) {} }", {"OnSignal"}),
        ("#define STATIC static int\nnamespace {\n#if X\nint Picked() { return 1; }\n#endif\n}", {"Picked"}),
        ("static const auto kRaw = R\"x(namespace { int Hidden; })x\"; int n = 1'000'000;", {"kRaw"}),
    ]

    def test_names_of_each_form(self):
        for source, expected in self.CASES:
            with self.subTest(source=source):
                self.assertEqual(set(check.FileLocalNames(source).names), expected)

    def test_unbalanced_source_is_an_error_not_a_pass(self):
        for source in ("namespace { void F() {", "namespace { } }", "int a = f(;", "const char* s = \"open;"):
            with self.subTest(source=source):
                with self.assertRaises(check.ParseError):
                    check.FileLocalNames(source)


class OneBatch(unittest.TestCase):
    def test_colliding_pair_fails_and_names_both_places(self):
        status, out = run_main("--files", *COLLIDE, "--source-dir", FIXTURES)
        self.assertEqual(status, 1, out)
        self.assertIn("'Grow' is file-local in collide_a.cpp:8 and collide_b.cpp:7", out)
        self.assertIn("'kTolerance' is file-local in collide_a.cpp:14 and collide_b.cpp:17", out)
        self.assertEqual(len(check.collisions(COLLIDE)), 2)

    def test_pair_that_shares_only_non_local_names_passes(self):
        status, out = run_main("--files", *APART)
        self.assertEqual(status, 0, out)

    def test_each_file_alone_passes(self):
        for path in COLLIDE + APART:
            with self.subTest(path=path):
                self.assertEqual(check.collisions([path]), [])


class BuildFolder(unittest.TestCase):
    """Build folders shaped as CMake leaves them: compile_commands.json naming
    each target's Unity/unity_N_cxx.cxx, each including its files."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.build = self.folder.name
        self.binary_dir = os.path.join(self.build, "libs", "demo")
        self.entries = []

    def tearDown(self):
        self.folder.cleanup()

    def add_batch(self, target, index, files):
        unity_dir = os.path.join(self.binary_dir, "CMakeFiles", f"{target}.dir", "Unity")
        os.makedirs(unity_dir, exist_ok=True)
        source = os.path.join(unity_dir, f"unity_{index}_cxx.cxx")
        with open(source, "w") as f:
            f.write("/* generated by CMake */\n\n")
            for path in files:
                f.write(f'#include "{path}"\n\n')
        self.entries.append({"directory": self.binary_dir, "command": "c++ -c", "file": source})

    def check(self, *targets):
        with open(os.path.join(self.build, "compile_commands.json"), "w") as f:
            json.dump(self.entries, f)
        argv = ["--build-dir", self.build]
        for target in targets:
            argv += ["--target", f"{target}={self.binary_dir}"]
        return run_main(*argv)

    def test_colliding_files_in_one_batch_fail(self):
        self.add_batch("demo", 0, APART)
        self.add_batch("demo", 1, COLLIDE)
        status, out = self.check("demo")
        self.assertEqual(status, 1, out)
        self.assertIn("demo, batch unity_1_cxx.cxx: 'Grow'", out)

    def test_the_same_files_in_separate_batches_pass(self):
        self.add_batch("demo", 0, [COLLIDE[0], APART[0]])
        self.add_batch("demo", 1, [COLLIDE[1], APART[1]])
        status, out = self.check("demo")
        self.assertEqual(status, 0, out)
        self.assertIn("2 batches of 1 targets, 4 files read", out)

    def test_a_build_without_batches_fails(self):
        self.entries.append({"directory": self.build, "command": "c++ -c", "file": COLLIDE[0]})
        status, out = self.check()
        self.assertEqual(status, 1, out)
        self.assertIn("no batches", out)

    def test_a_batched_target_without_batches_fails(self):
        self.add_batch("other", 0, APART)
        status, out = self.check("demo")
        self.assertEqual(status, 1, out)
        self.assertIn("demo is meant to compile in batches", out)

    def test_an_empty_batch_fails(self):
        self.add_batch("demo", 0, [])
        status, out = self.check("demo")
        self.assertEqual(status, 1, out)
        self.assertIn("includes no file", out)

    def test_a_missing_file_or_commands_list_fails(self):
        self.add_batch("demo", 0, [os.path.join(FIXTURES, "missing.cpp")])
        status, out = self.check("demo")
        self.assertEqual(status, 2, out)
        status, out = run_main("--build-dir", os.path.join(self.build, "nowhere"))
        self.assertEqual(status, 2, out)
        self.assertIn("compile_commands.json is missing", out)

    def test_a_build_compiled_file_by_file_is_skipped_with_its_reason(self):
        status, out = run_main("--not-batched")
        self.assertEqual(status, check.SKIPPED)
        self.assertIn("-DBRENVIK_UNITY=OFF", out)


if __name__ == "__main__":
    unittest.main()
