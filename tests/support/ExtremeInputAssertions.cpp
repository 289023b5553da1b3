/*
 * Turns an ExtremeInputReport into a gtest AssertionResult: finiteFailures gathers the text of
 * each failed finiteness check, staysFiniteAndSilent adds a failure for a nonzero silence peak,
 * and verdict gives success only when the gathered text stays empty.
 */
#include "support/ExtremeInputAssertions.h"

#include <string>

namespace TestSupport
{
namespace
{
std::string finiteFailures (const ExtremeInputReport& report)
{
    std::string failures;
    // Joins failures with "; ", so two failed checks read "non-finite output on silence; no
    // recovery after a NaN burst".
    const auto note = [&failures] (const bool passed, const char* what) {
        if (! passed)
            failures += failures.empty() ? what : std::string ("; ") + what;
    };
    note (report.finiteOnSilence, "non-finite output on silence");
    note (report.finiteOnFullScale, "non-finite output on full-scale input");
    note (report.finiteOnDenormals, "non-finite output on denormal input");
    note (report.finiteOnHugeInput, "non-finite output on huge input");
    note (report.recoversAfterNaN, "no recovery after a NaN burst");
    return failures;
}

::testing::AssertionResult verdict (const std::string& failures)
{
    if (failures.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failures;
}
} // namespace

::testing::AssertionResult staysFinite (const ExtremeInputReport& report)
{
    return verdict (finiteFailures (report));
}

::testing::AssertionResult staysFiniteAndSilent (const ExtremeInputReport& report)
{
    auto failures = finiteFailures (report);
    // Any nonzero peak fails, however small, because only exactly 0.0 counts as silence.
    if (report.silenceOutputPeak != 0.0)
        failures += (failures.empty() ? "" : "; ") + std::string ("silence in gave output peak ")
                    + std::to_string (report.silenceOutputPeak);
    return verdict (failures);
}
} // namespace TestSupport
