/*
 * Declares, in namespace libzip, the libzip functions that are to be resolved from libzip.so.4 at
 * run time, each through SV_LAZY_FUNCTION. The types and constants still come from zip.h, so that
 * header is needed to compile.
 */
#pragma once
// libzip, loaded at the first call.
#include "core/LazyLibrary.h"

#include <zip.h>

namespace libzip {

SV_LAZY_FUNCTION("libzip.so.4", zip_close)
SV_LAZY_FUNCTION("libzip.so.4", zip_discard)
SV_LAZY_FUNCTION("libzip.so.4", zip_error_code_system)
SV_LAZY_FUNCTION("libzip.so.4", zip_error_code_zip)
SV_LAZY_FUNCTION("libzip.so.4", zip_error_fini)
SV_LAZY_FUNCTION("libzip.so.4", zip_error_init)
SV_LAZY_FUNCTION("libzip.so.4", zip_error_init_with_code)
SV_LAZY_FUNCTION("libzip.so.4", zip_error_set)
SV_LAZY_FUNCTION("libzip.so.4", zip_error_strerror)
SV_LAZY_FUNCTION("libzip.so.4", zip_error_to_data)
SV_LAZY_FUNCTION("libzip.so.4", zip_fclose)
SV_LAZY_FUNCTION("libzip.so.4", zip_file_add)
SV_LAZY_FUNCTION("libzip.so.4", zip_file_get_error)
SV_LAZY_FUNCTION("libzip.so.4", zip_file_strerror)
SV_LAZY_FUNCTION("libzip.so.4", zip_fopen_index)
SV_LAZY_FUNCTION("libzip.so.4", zip_fread)
SV_LAZY_FUNCTION("libzip.so.4", zip_get_error)
SV_LAZY_FUNCTION("libzip.so.4", zip_get_num_entries)
SV_LAZY_FUNCTION("libzip.so.4", zip_open)
SV_LAZY_FUNCTION("libzip.so.4", zip_register_progress_callback_with_state)
SV_LAZY_FUNCTION("libzip.so.4", zip_set_file_compression)
SV_LAZY_FUNCTION("libzip.so.4", zip_source_file)
SV_LAZY_FUNCTION("libzip.so.4", zip_source_free)
SV_LAZY_FUNCTION("libzip.so.4", zip_source_function)
SV_LAZY_FUNCTION("libzip.so.4", zip_stat_init)
SV_LAZY_FUNCTION("libzip.so.4", zip_strerror)

}  // namespace libzip
