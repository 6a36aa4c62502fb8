// How every benchmark reports: one line per figure with its reference, the ratio, the aim and
// whether it held, and an exit code that is 1 when an aim was missed. scripts/bench reads the
// lines ("aim | name | figure | reference | ratio | aim | verdict") into its table.
//
// Options every benchmark takes (removed from argv before the benchmark reads its own):
//   --quick             a short run: a few seconds, to show the benchmark still runs and its
//                       counts still hold; aims that depend on the machine's speed or load are
//                       printed but not judged.
//   --aim NAME=VALUE    sets the aim of the line NAME (judged in every run, also --quick), so a
//                       test can give an aim that cannot be met and see the exit code.
// A build with the sanitizers judges only the aims that do not depend on speed (counts, lost
// records): its timings say nothing about the release build's.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Halyard::Bench {

// Whether an aim can be judged in any run (a count that must be exact) or only where timings are
// stable: a full run of a build without the sanitizers.
enum class Judge
{
    Always,
    WhenStable
};

// The round whose ratio is the median of the rounds' ratios (the lower middle of an even count):
// where each round measured the figure and its reference one right after the other, that pair
// is judged, so that a busy moment weighs on both of its sides alike.
inline std::size_t MedianRound(const std::vector<double>& ratios)
{
    std::vector<std::size_t> order(ratios.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return ratios[a] < ratios[b]; });
    return order.empty() ? 0 : order[(order.size() - 1) / 2];
}

class Aims
{
public:
    Aims(const char* bench, int& argc, char** argv) : m_Bench(bench)
    {
        int kept = 1;
        for (int i = 1; i < argc; ++i) {
            const char* arg = argv[i];
            if (std::strcmp(arg, "--quick") == 0) {
                m_Quick = true;
            } else if (std::strcmp(arg, "--aim") == 0 && i + 1 < argc) {
                SetAim(argv[++i]);
            } else if (std::strncmp(arg, "--aim=", 6) == 0) {
                SetAim(arg + 6);
            } else {
                argv[kept++] = argv[i];
            }
        }
        argc = kept;
        argv[argc] = nullptr;
    }

    bool Quick() const { return m_Quick; }

    // The figure against its reference, measured in the same run; held when the ratio
    // figure / reference is at most `aim`.
    void RatioAtMost(const std::string& name, double figure, double reference, const char* unit,
                     double aim, Judge judge = Judge::WhenStable)
    {
        Line(name, figure, reference, unit, "ratio <=", aim, judge);
    }
    // Held when the ratio figure / reference is at least `aim`.
    void RatioAtLeast(const std::string& name, double figure, double reference, const char* unit,
                      double aim, Judge judge = Judge::WhenStable)
    {
        Line(name, figure, reference, unit, "ratio >=", aim, judge);
    }
    // A figure against a stated bound in place of a reference (a frame of 16 ms, no allocations):
    // held when the figure is at most `aim`.
    void AtMost(const std::string& name, double figure, const char* unit, double aim,
                Judge judge = Judge::WhenStable)
    {
        Line(name, figure, NAN, unit, "<=", aim, judge);
    }
    void AtLeast(const std::string& name, double figure, const char* unit, double aim,
                 Judge judge = Judge::WhenStable)
    {
        Line(name, figure, NAN, unit, ">=", aim, judge);
    }
    // A figure beside its reference that has no aim of its own (it explains another line).
    void Shown(const std::string& name, double figure, double reference, const char* unit)
    {
        Line(name, figure, reference, unit, "", NAN, Judge::Always);
    }
    // A check of the benchmark's own (records lost, a peer that did not answer): fails the run.
    void Check(const std::string& what, bool held)
    {
        if (!held) {
            std::printf("%s: check failed: %s\n", m_Bench.c_str(), what.c_str());
            std::fflush(stdout);
            m_Failed = true;
        }
    }

    // The exit code: 2 when a check failed or an --aim named no line, 1 when an aim was missed,
    // else 0. Prints the count of aims held and missed.
    int Exit()
    {
        for (const auto& [name, value] : m_Given) {
            if (m_Used.count(name) == 0) {
                std::printf("%s: --aim %s=%g names no line of this benchmark\n", m_Bench.c_str(),
                            name.c_str(), value);
                m_Failed = true;
            }
        }
        std::printf("%s: %d aims held, %d missed, %d not judged%s\n", m_Bench.c_str(), m_Held,
                    m_Missed, m_Unjudged, m_Failed ? ", a check failed" : "");
        std::fflush(stdout);
        return m_Failed ? 2 : m_Missed > 0 ? 1 : 0;
    }

    static bool Sanitized()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        return true;
#else
        return false;
#endif
    }

private:
    void SetAim(const char* text)
    {
        const char* equals = std::strchr(text, '=');
        char* end = nullptr;
        const double value = equals ? std::strtod(equals + 1, &end) : NAN;
        if (equals == nullptr || end == equals + 1 || *end != '\0') {
            std::fprintf(stderr, "%s: --aim wants NAME=VALUE, not \"%s\"\n", m_Bench.c_str(), text);
            std::exit(2);
        }
        m_Given[std::string(text, equals)] = value;
    }

    void Line(const std::string& name, double figure, double reference, const char* unit,
              const char* op, double aim, Judge judge)
    {
        const auto given = m_Given.find(name);
        bool forced = false;
        if (given != m_Given.end()) {
            aim = given->second;
            forced = true;
            m_Used.insert(name);
        }
        const bool hasReference = !std::isnan(reference);
        const double ratio = hasReference && reference != 0 ? figure / reference : NAN;
        const double judged = std::strncmp(op, "ratio", 5) == 0 ? ratio : figure;
        const char* verdict = "-";
        if (*op != '\0') {
            const bool stable = !m_Quick && !Sanitized();
            if (!forced && judge == Judge::WhenStable && !stable) {
                verdict = "not judged";
                ++m_Unjudged;
            } else {
                const bool atMost = std::strchr(op, '<') != nullptr;
                const bool held = !std::isnan(judged) && (atMost ? judged <= aim : judged >= aim);
                verdict = held ? "held" : "missed";
                ++(held ? m_Held : m_Missed);
            }
        }
        char figureText[64], referenceText[64], ratioText[32], aimText[48];
        std::snprintf(figureText, sizeof figureText, "%.4g %s", figure, unit);
        if (hasReference) {
            std::snprintf(referenceText, sizeof referenceText, "%.4g %s", reference, unit);
        } else {
            std::snprintf(referenceText, sizeof referenceText, "-");
        }
        if (std::isnan(ratio)) {
            std::snprintf(ratioText, sizeof ratioText, "-");
        } else {
            std::snprintf(ratioText, sizeof ratioText, "%.3g", ratio);
        }
        if (*op == '\0') {
            std::snprintf(aimText, sizeof aimText, "-");
        } else {
            std::snprintf(aimText, sizeof aimText, "%s %g%s%s", op, aim,
                          std::strncmp(op, "ratio", 5) == 0 ? "" : " ",
                          std::strncmp(op, "ratio", 5) == 0 ? "" : unit);
        }
        std::printf("aim | %s | %s | %s | %s | %s | %s\n", name.c_str(), figureText, referenceText,
                    ratioText, aimText, verdict);
        std::fflush(stdout);
    }

    std::string m_Bench;
    bool m_Quick = false;
    bool m_Failed = false;
    int m_Held = 0;
    int m_Missed = 0;
    int m_Unjudged = 0;
    std::map<std::string, double> m_Given;
    std::set<std::string> m_Used;
};

} // namespace Halyard::Bench
