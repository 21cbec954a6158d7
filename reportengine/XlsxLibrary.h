/*
 * Binds the libxlsxwriter functions for workbooks, worksheets, cell formats and error texts by
 * name to the shared object libxlsxwriter.so.4, inside a namespace of their own.
 */
#pragma once
// libxlsxwriter, loaded at the first call.
#include "core/LazyLibrary.h"

#include <xlsxwriter.h>

namespace libxlsxwriter {

// Each line pairs the shared object with a function name spelled as in xlsxwriter.h. The 4 is part
// of the object's name, so moving to another one means changing every line alike.
SV_LAZY_FUNCTION("libxlsxwriter.so.4", format_set_align)
SV_LAZY_FUNCTION("libxlsxwriter.so.4", format_set_bold)
SV_LAZY_FUNCTION("libxlsxwriter.so.4", format_set_font_name)
SV_LAZY_FUNCTION("libxlsxwriter.so.4", format_set_font_size)
SV_LAZY_FUNCTION("libxlsxwriter.so.4", format_set_num_format)
SV_LAZY_FUNCTION("libxlsxwriter.so.4", lxw_strerror)
SV_LAZY_FUNCTION("libxlsxwriter.so.4", lxw_workbook_free)
SV_LAZY_FUNCTION("libxlsxwriter.so.4", workbook_add_format)
SV_LAZY_FUNCTION("libxlsxwriter.so.4", workbook_add_worksheet)
SV_LAZY_FUNCTION("libxlsxwriter.so.4", workbook_close)
SV_LAZY_FUNCTION("libxlsxwriter.so.4", workbook_new)
SV_LAZY_FUNCTION("libxlsxwriter.so.4", workbook_new_opt)
SV_LAZY_FUNCTION("libxlsxwriter.so.4", worksheet_set_column)
SV_LAZY_FUNCTION("libxlsxwriter.so.4", worksheet_write_datetime)
SV_LAZY_FUNCTION("libxlsxwriter.so.4", worksheet_write_number)
SV_LAZY_FUNCTION("libxlsxwriter.so.4", worksheet_write_string)

}  // namespace libxlsxwriter
