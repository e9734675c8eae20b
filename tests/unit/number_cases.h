#pragma once
// Typed numbers at and beyond both 32-bit limits for the factors 1, 60, 0
// (counts as 1), -1 and -60: what the device gets, or nothing when the
// text is refused.  Fields take a sign (ADD_TO_CHARSET "-").
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace numbercases {

inline const int kFactors[] = {1, 60, 0, -1, -60};

struct Case {
    int factor;
    std::string typed;
    std::optional<std::string> stored;  // nullopt: refused
};

inline std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (int factor : kFactors) {
        const long long f = factor == 0 ? 1 : factor;
        const long long n = 2147483647LL / std::llabs(f);  // the largest shown number that fits
        cases.push_back({factor, std::to_string(n), std::to_string(n * f)});
        cases.push_back({factor, std::to_string(-n), std::to_string(-n * f)});
        cases.push_back({factor, std::to_string(n + 1), std::nullopt});
        cases.push_back({factor, std::to_string(-n - 1), std::nullopt});
        cases.push_back({factor, "2147483648", std::nullopt});
        cases.push_back({factor, "-2147483649", std::nullopt});
        cases.push_back({factor, "99999999999", std::nullopt});
        cases.push_back({factor, "99999999999999999999", std::nullopt});
    }
    return cases;
}

// The description lines of a numeric field with the factor.
inline std::string FieldLines(const std::string& keywordLine, int factor)
{
    return keywordLine + "\n   FACTOR " + std::to_string(factor) + "\n   ADD_TO_CHARSET \"-\"\n";
}

}  // namespace numbercases
