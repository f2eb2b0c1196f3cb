#pragma once
// Where test and benchmark programs find the build's files (the archive, the
// executable, scratch folders) and the checkout's files (assets, scripts).
//
// The folders are looked up at run time rather than compiled in: an absolute
// path in a compile line would make every test object differ from one clone
// to the next, and the compiler cache would miss on all of them.
//
// Every test and benchmark source gets this header through the compile line,
// so the names below work without an include. The three macros are calls,
// not string literals: write std::string(QM_BUILD_DIR) + "/name", never
// QM_BUILD_DIR "/name".

// The build folder: the folder of the running program (test and benchmark
// programs are built there), or $QM_BUILD_DIR when set.
const char* qm_test_build_dir();
// The checkout: $QM_SOURCE_DIR when set, else the source folder recorded in
// the build folder's CMakeCache.txt.
const char* qm_test_source_dir();
// The "data" folder beside a test source; `source_file` is that source's
// __FILE__, which the compile lines write relative to the checkout.
const char* qm_test_data_dir(const char* source_file);

#define QM_BUILD_DIR qm_test_build_dir()
#define QM_SOURCE_DIR qm_test_source_dir()
#define QM_TEST_DATA_DIR qm_test_data_dir(__FILE__)
