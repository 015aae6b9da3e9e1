// Texts the database stores in another form (mv::storedText), for the tests of what they key:
// a noncharacter, a byte order mark or its reversal at the start, half a character; each as a
// batch, and one as a position.
#pragma once

struct TStoredFormText {
    const char *name;
    const char16_t *text; // read with QStringView, which keeps a leading mark as it stands
    bool position;        // the text is the position's, else the batch's
};

inline constexpr TStoredFormText kStoredFormTexts[] = {
    {"noncharacter_inside_a_batch", u"a\uFFFEb", false},      {"reversed_mark_first_in_a_batch", u"\uFFFEx", false},
    {"byte_order_mark_first_in_a_batch", u"\uFEFF中", false}, {"noncharacter_last_in_a_batch", u"x\uFFFF", false},
    {"half_a_character_in_a_batch", u"\xD800q", false},       {"noncharacter_inside_a_position", u"A\uFFFEb", true},
};
