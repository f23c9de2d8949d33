#pragma once

#include <cstddef>

// True when the bytes are well-formed UTF-8 (RFC 3629: no overlong forms,
// nothing above U+10FFFF, every sequence complete). A saved block's text is
// checked before the framework parses it: its string iteration trusts a lead
// byte's length and can step over the end of text that is not UTF-8.
bool isValidUtf8 (const char* data, std::size_t size) noexcept;
