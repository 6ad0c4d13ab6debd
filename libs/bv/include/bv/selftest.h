#pragma once
// Checks the program runs on itself at every start, before it relies on the
// routines they pin. A check registers itself when constructed and leaves the
// registry when destroyed; the registry does not own it. Construct checks from
// an explicit registration call, not from a static object a linker may drop.

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace bv {

// One case that did not hold (or a check that threw), told well enough to find
// the line: "tDimensionTest: d.FromString("1.0 IN ") failed at dimension_selftest.cpp:61".
struct CTestFailure {
    std::string check;
    std::string expression;
    std::string file;
    int line = 0;

    std::string Describe() const;
};

// Thrown by BV_SELFCHECK; RunAll turns it into the check's failure. It stays
// active in every build, unlike assert.
class CTestCaseFailed : public std::exception {
public:
    CTestCaseFailed(std::string expression, std::string file, int line);
    const char* what() const noexcept override { return expression_.c_str(); }
    const std::string& Expression() const { return expression_; }
    const std::string& File() const { return file_; }
    int Line() const { return line_; }

private:
    std::string expression_;
    std::string file_;
    int line_;
};

[[noreturn]] void FailSelfCheckCase(const char* expression, const char* file, int line);

// Runs one check under a name; a false answer or any exception becomes one
// entry in failures. Answers whether it passed.
bool RunSelfCheck(const std::string& name, const std::function<bool()>& run, std::vector<CTestFailure>& failures);

class CTest {
public:
    explicit CTest(const char* name);
    virtual ~CTest();
    CTest(const CTest&) = delete;
    CTest& operator=(const CTest&) = delete;

    // True when every case holds; a case that does not hold throws CTestCaseFailed.
    virtual bool Run() = 0;
    const std::string& GetName() const { return name_; }

    // Runs every registered check in registration order, also after one has
    // failed, and answers whether all passed (true when none is registered).
    static bool RunAll();
    // The same, appending one entry per failed check.
    static bool RunAll(std::vector<CTestFailure>& failures);

    static const std::vector<CTest*>& Registered() { return Registry(); }

private:
    static std::vector<CTest*>& Registry();
    std::string name_;
};

}  // namespace bv

// One case of a self-check: when expr does not hold, the check fails with the
// expression's text, the file and the line.
#define BV_SELFCHECK(expr) \
    ((expr) ? static_cast<void>(0) : ::bv::FailSelfCheckCase(#expr, __FILE__, __LINE__))
