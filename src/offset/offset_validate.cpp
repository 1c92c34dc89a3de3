// Checking an offset file before it is used: station labels, double-backs,
// sheer points, duplicated stations, solitary poke-throughs, negative
// positions and the freeboard stations, then the appendages.

#include "offset/offset_file.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Sev = TZANValidationErrorSeverity;

int SheerCount(const TStation &s) {
    int n = 0;
    for (int i = 0; i < s.Count(); ++i)
        if (s.Point(i)->IsSheer())
            ++n;
    return n;
}

// How many stations of a freeboard label measure each side: a station of
// SID 1 or 3 measures the port side, one of SID 2 or 3 the starboard side
// (a station for both sides counts on both).
struct TSideCount {
    int Port = 0;
    int Stbd = 0;
};

TSideCount CountSides(const std::vector<TStation *> &AStations, int ALabel) {
    TSideCount r;
    for (const TStation *s : AStations) {
        if (s->SLabel() != ALabel)
            continue;
        if (s->SID() == sidPort || s->SID() == sidBoth)
            ++r.Port;
        if (s->SID() == sidStarboard || s->SID() == sidBoth)
            ++r.Stbd;
    }
    return r;
}

} // namespace

TZANValidationErrorSeverity TOffsetFile::Validate(TZANValidation &VL, TZANValidationErrorSeverity AMinSeverity) {
    TValidationContext context(VL);
    // Only what this call adds counts for its result, whatever the list held
    // before (earlier checks may have left findings at the same depth).
    const size_t first = VL.Items().size();
    const auto add = [&](const QString &AText, Sev ASeverity) {
        if (ASeverity >= AMinSeverity)
            VL.Add(AText, ASeverity);
    };

    const std::vector<TStation *> &stations = Stations();
    const int count = static_cast<int>(stations.size());

    // Earlier "ignore" marks must not hide a double-back from the check.
    for (TStation *s : stations)
        s->DetectDoubleBack(true);

    for (int i = 0; i < count; ++i) {
        TStation &s = *stations[static_cast<size_t>(i)];
        const int n = i + 1;
        const int label = s.SLabel();
        if (label < 0 || label > 4)
            add(QString::asprintf("Unknown station label \"%d\" at station %d", label, n), Sev::sevWarning);
        if (s.DoubleBackIndex() >= 0)
            add(QString::asprintf("Possible doubleback in offset file at station %d, point %d", n,
                                  s.DoubleBackIndex() + 1),
                Sev::sevWarning);
        const int sheers = SheerCount(s);
        if (sheers > 1)
            add(QString::asprintf("Station %d has %d sheer points defined", n, sheers), Sev::sevWarning);
        if (label == 1 || label == 2) {
            if (sheers == 0)
                add(QString::asprintf("Freeboard station %d has no sheer point defined", n), Sev::sevFatal);
            else if (sheers > 1)
                add(QString::asprintf("Freeboard station %d has multiple sheer points defined", n), Sev::sevFatal);
        }
    }

    // Duplicates: neighbours in the order of round(X·10) + SID with the same X
    // and SID (equal keys keep the file's order).
    {
        std::vector<int> order(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            order[static_cast<size_t>(i)] = i;
        const auto key = [&](int i) {
            const TStation *s = stations[static_cast<size_t>(i)];
            return std::round(s->X() * 10) + s->SID();
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
        for (size_t k = 1; k < order.size(); ++k) {
            const TStation *a = stations[static_cast<size_t>(order[k - 1])];
            const TStation *b = stations[static_cast<size_t>(order[k])];
            if (a->X() == b->X() && a->SID() == b->SID())
                add(QString::asprintf("Stations %d and %d have same X and SID", order[k - 1] + 1, order[k] + 1),
                    Sev::sevWarning);
        }
    }

    // A poke-through that neither neighbour shares.
    {
        std::vector<bool> poke(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            poke[static_cast<size_t>(i)] = stations[static_cast<size_t>(i)]->PokePoint() != nullptr;
        const auto has = [&](int i) { return static_cast<bool>(poke[static_cast<size_t>(i)]); };
        for (int i = 1; i + 1 < count; ++i)
            if (has(i) && !has(i - 1) && !has(i + 1))
                add(QString::asprintf("Station %d has a solitary pokethrough", i + 1), Sev::sevWarning);
        if (count >= 2 && has(count - 1) && !has(count - 2))
            add(QString::asprintf("Station %d has a solitary pokethrough", count), Sev::sevWarning);
    }

    {
        const auto negative = std::count_if(stations.begin(), stations.end(), [](const TStation *s) { return s->X() < 0; });
        if (negative > 0)
            add(QString::asprintf("The first %d station(s) have negative X", static_cast<int>(negative)), Sev::sevFatal);
    }

    // Freeboard stations: exactly one for each side, forward and aft.
    const auto checkFreeboard = [&](int ALabel, const char *AEnd, const char *AEndLower) {
        const TSideCount c = CountSides(stations, ALabel);
        if (c.Port == 1 && c.Stbd == 1)
            return true;
        if (c.Port == 0 && c.Stbd == 0) {
            add(QString::asprintf("%s freeboard stations missing", AEnd), Sev::sevFatal);
            return false;
        }
        if (c.Stbd == 0)
            add(QString::asprintf("%s starboard freeboard station missing", AEnd), Sev::sevFatal);
        if (c.Port == 0)
            add(QString::asprintf("%s port freeboard station missing", AEnd), Sev::sevFatal);
        if (c.Port > 1 || c.Stbd > 1)
            add(QString::asprintf("Excessive %s freeboard stations defined", AEndLower), Sev::sevFatal);
        return false;
    };
    const bool forwardOk = checkFreeboard(1, "Forward", "forward");
    const bool aftOk = checkFreeboard(2, "Aft", "aft");
    if (forwardOk && aftOk) {
        double f = MinX(), a = MaxX();
        for (const TStation *s : stations) {
            if (s->SLabel() == 1)
                f = std::max(f, s->X());
            else if (s->SLabel() == 2)
                a = std::min(a, s->X());
        }
        if (f >= a)
            add(QStringLiteral("SFFP >= SAFP !"), Sev::sevFatal);
    }

    // The appendages report whatever the minimum.
    FAppendages.Validate(VL);

    Sev worst = Sev::sevValid;
    for (size_t i = first; i < VL.Items().size(); ++i)
        worst = std::max(worst, VL.Items()[i].Severity);
    return worst;
}
