#pragma once
// The example yacht is a sloop with headsails, spinnakers and mainsails; the
// other kinds are added here with a mizzen rig, so a record holds every kind.

#include "../record/record_support.h"

#include "record/dat_record.h"

namespace sailtest {

inline void AddEveryOtherKind(TZanDatRecord &record) {
    const std::pair<const char *, double> rig[] = {{"PY", 10}, {"EY", 3.4}, {"BASY", 1.2}, {"IY", 11}};
    for (const auto &[name, value] : rig)
        record.GetDatField(name)->SetAsFloat(value);
    recordtest::AddSail(record, TSailKind::skMizzen, {{"MGMY", 1.9}, {"MGUY", 1.1}});
    recordtest::AddSail(record, TSailKind::skMizss, {{"YSD", 10}, {"YSMG", 3.5}, {"YSF", 6}});
    recordtest::AddSail(record, TSailKind::skQuad,
                        {{"MastId", TFieldValue::Integer(1)}, {"QLE", 11}, {"QHL", 4}, {"QFL", 5}, {"QCD", 11.4}, {"QLM", 6.9}});
}

} // namespace sailtest
