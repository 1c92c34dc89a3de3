// Fuzzer of the data-file (.dxt) reader: the bytes are the whole file.

#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzzsupport::Initialise();
    fuzzsupport::Record();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzzsupport::LoadAndSaveDxt(fuzzsupport::Bytes(data, size), QStringLiteral("fuzz.dxt"));
    return 0;
}
