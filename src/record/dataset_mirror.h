#pragma once
// The performance-feature column of the record's one-row editor dataset.

#include "dataset/data_column.h"
#include "record/performance_features.h"

// A small-integer column holding the selected option of one performance feature;
// it shows the option's name ("No" for an index that is no option of the feature).
class TPFShortintField : public TDataColumn {
public:
    explicit TPFShortintField(TPerformanceFeature feature);
    TPerformanceFeature Feature() const { return FFeature; }
    void SetFeature(TPerformanceFeature feature);

protected:
    QString FormatText(const TFieldValue &value, bool displayText) const override;

private:
    TPerformanceFeature FFeature;
};
