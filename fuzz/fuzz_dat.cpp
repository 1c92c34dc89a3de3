// Fuzzer of the legacy fixed-column file (.dat) import: the bytes are the whole file.

#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzzsupport::Initialise();
    fuzzsupport::Record();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    TZanDatRecord &r = fuzzsupport::Record();
    try {
        r.LoadDat_Legacy(fuzzsupport::Bytes(data, size), QStringLiteral("fuzz.dat"));
    } catch (const ERavError &) {
        return 0;
    }
    // an imported record is checked and saved as a data file next
    fuzzsupport::CheckAndSave(r);
    return 0;
}
