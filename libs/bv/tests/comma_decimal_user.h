#pragma once
// A user whose environment names a comma-decimal locale, for the life of the
// object: what the program reads and shows follows it, while the program's own
// C locale keeps its numbers in "C", as at start-up.

#include <clocale>
#include <cstdlib>
#include <string>

// Runs its body under a comma-decimal locale, as a user whose environment
// names it starts the program.
class CommaDecimalUser {
public:
    CommaDecimalUser()
    {
        const char* all = std::getenv("LC_ALL");
        hadAll = all != nullptr;
        if (all)
            savedAll = all;
        savedC = std::setlocale(LC_ALL, nullptr);
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        // The program keeps its own numbers in "C", as it does at start-up.
        std::setlocale(LC_NUMERIC, "C");
    }
    ~CommaDecimalUser()
    {
        if (hadAll)
            setenv("LC_ALL", savedAll.c_str(), 1);
        else
            unsetenv("LC_ALL");
        std::setlocale(LC_ALL, savedC.c_str());
    }
    bool active = false;

private:
    bool hadAll = false;
    std::string savedAll, savedC;
};
