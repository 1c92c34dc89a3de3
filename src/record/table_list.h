#pragma once
// What the sail inventory and the measurement inventory share: an owning list
// of tables, each with its dataset, handled as a whole.

#include <memory>
#include <vector>

template <class TTable>
class TTableList {
public:
    int Count() const { return static_cast<int>(FTables.size()); }
    // Cancels pending edits and undoes every logged change of every table.
    void CancelUpdates() {
        for (const auto &t : FTables)
            t->DataSet.CancelAll();
    }
    // Some table has logged changes or a row being edited.
    bool Modified() const {
        for (const auto &t : FTables)
            if (t->DataSet.HasPendingChanges())
                return true;
        return false;
    }
    void SetReadOnly(bool readOnly) {
        for (const auto &t : FTables)
            t->DataSet.SetReadOnly(readOnly);
    }
    void DisableControls() {
        for (const auto &t : FTables)
            t->DataSet.DisableControls();
    }
    void EnableControls() {
        for (const auto &t : FTables)
            t->DataSet.EnableControls();
    }

protected:
    std::vector<std::unique_ptr<TTable>> FTables;
};
