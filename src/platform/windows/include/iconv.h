#pragma once
// Windows has no iconv: this is the part of its interface the readers use
// (text_encoding.cpp, xls.cpp), answered by Windows' own code pages
// (code_pages.cpp). Only conversion *to* UTF-8 is offered, from "UTF-8",
// "UTF-16LE", "CPnnnn", "WINDOWS-nnnn", "ISO-8859-n", "SHIFT_JIS" and
// "GB18030". Errors as iconv's: EILSEQ at an invalid sequence, EINVAL at an
// incomplete one at the end of the input, E2BIG when the output is full;
// `*in` then points at the sequence not converted.
#include <cstddef>

typedef void* iconv_t;  // as glibc's

extern "C" {
iconv_t iconv_open(const char* to, const char* from);
std::size_t iconv(iconv_t cd, char** in, std::size_t* in_left, char** out, std::size_t* out_left);
int iconv_close(iconv_t cd);
}
