/*
 * Turns floats and ints into short decimal text in a stack buffer, then copies it out to the
 * caller. A float is first rounded to seven significant digits by snprintf, and those digits and
 * their exponent are laid out again in plain or exponent notation. Every result leaves through the
 * same copy step, so cutting, termination and the returned length behave alike, and the
 * std::string forms wrap the buffer forms.
 */
#include "engine/ui/NumberText.h"

#include <cmath>
#include <cstdio>

namespace hw {

namespace {

// Copies text into out the way snprintf would: cut to cap - 1, always terminated.
std::size_t Emit(const char* text, std::size_t len, char* out, std::size_t cap) {
    // With cap 0 nothing is written, and the unsigned cap - 1 below cannot wrap round to a huge
    // limit.
    if (cap > 0) {
        std::size_t n = len < cap - 1 ? len : cap - 1;
        for (std::size_t i = 0; i < n; ++i) out[i] = text[i];
        out[n] = '\0';
    }
    return len;
}

std::size_t Literal(const char* text, char* out, std::size_t cap) {
    std::size_t len = 0;
    while (text[len]) ++len;
    return Emit(text, len, out, cap);
}

}  // namespace

std::size_t FormatFloat(float v, char* out, std::size_t cap) {
    if (std::isnan(v)) return Literal("NaN", out, cap);
    if (std::isinf(v)) return Literal(v < 0 ? "-Infinity" : "Infinity", out, cap);
    // Negative zero compares equal to 0 too, so it never shows a minus sign.
    if (v == 0) return Literal("0", out, cap);

    // Seven significant digits, correctly rounded from the exact binary value:
    // "d.dddddde+XX". The exponent is read after rounding, so 9999999.5 becomes 1E+07.
    char sci[32];
    int n = std::snprintf(sci, sizeof sci, "%.6e", std::fabs(static_cast<double>(v)));
    if (n < 12) return Literal("NaN", out, cap);
    char digits[7];
    digits[0] = sci[0];
    for (int i = 0; i < 6; ++i) digits[i + 1] = sci[2 + i];
    // Trailing zeros are dropped but one digit stays: 250 arrives as "2.500000e+02" and ends with
    // nd = 2.
    int nd = 7;
    while (nd > 1 && digits[nd - 1] == '0') --nd;
    int exp = 0;
    for (int i = 10; i < n; ++i) exp = exp * 10 + (sci[i] - '0');
    if (sci[9] == '-') exp = -exp;

    char text[kMaxNumberText + 1];
    std::size_t len = 0;
    if (v < 0) text[len++] = '-';
    // The rounded exponent decides the form: 1234567 has exp 6 and stays plain, while 0.00001 has
    // exp -5 and becomes "1E-05".
    if (exp >= 7 || exp < -4) {
        text[len++] = digits[0];
        if (nd > 1) {
            text[len++] = '.';
            for (int i = 1; i < nd; ++i) text[len++] = digits[i];
        }
        text[len++] = 'E';
        text[len++] = exp < 0 ? '-' : '+';
        int a = exp < 0 ? -exp : exp;
        if (a >= 100) text[len++] = static_cast<char>('0' + a / 100);
        text[len++] = static_cast<char>('0' + a / 10 % 10);
        text[len++] = static_cast<char>('0' + a % 10);
    } else if (exp >= 0) {
        // Places past the kept digits are filled with zeros: 250 keeps 2 and 5 with exp 2, so its
        // third figure is the filler.
        for (int i = 0; i <= exp; ++i) text[len++] = i < nd ? digits[i] : '0';
        if (nd > exp + 1) {
            text[len++] = '.';
            for (int i = exp + 1; i < nd; ++i) text[len++] = digits[i];
        }
    } else {
        text[len++] = '0';
        text[len++] = '.';
        // For 0.05, exp is -2, so one zero follows the point before the 5.
        for (int i = 0; i < -exp - 1; ++i) text[len++] = '0';
        for (int i = 0; i < nd; ++i) text[len++] = digits[i];
    }
    return Emit(text, len, out, cap);
}

std::string FormatFloat(float v) {
    char buf[kMaxNumberText + 1];
    // The buffer holds the longest text, so n is never more than what was written.
    std::size_t n = FormatFloat(v, buf, sizeof buf);
    return std::string(buf, n);
}

std::size_t FormatInt(int v, char* out, std::size_t cap) {
    // Built backwards through an unsigned value, so the most negative int works too.
    char text[kMaxNumberText + 1];
    std::size_t pos = sizeof text;
    unsigned int u = v < 0 ? 0u - static_cast<unsigned int>(v) : static_cast<unsigned int>(v);
    // The test comes last so that 0 still yields one digit.
    do {
        text[--pos] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0) text[--pos] = '-';
    return Emit(text + pos, sizeof text - pos, out, cap);
}

std::string FormatInt(int v) {
    char buf[kMaxNumberText + 1];
    std::size_t n = FormatInt(v, buf, sizeof buf);
    return std::string(buf, n);
}

}  // namespace hw
