/*
 * Wraps label and item text in place at blanks, either greedily to a measured width (returning the
 * line count) or after a count of characters.
 */
#include "config/wordwrap.h"

int WrapTextByWidth(std::string& text, int width, const std::function<int(std::string_view)>& measure)
{
    std::size_t lineStart = 0;
    std::size_t lastBlank = std::string::npos;
    auto fits = [&](std::size_t end) {
        return measure(std::string_view(text).substr(lineStart, end - lineStart)) <= width;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            if (fits(i)) {
                lastBlank = i;
            } else if (lastBlank != std::string::npos) {
                text[lastBlank] = '\n';
                lineStart = lastBlank + 1;
                lastBlank = std::string::npos;
                --i;  // this blank again, on the new line
            } else {
                // No earlier blank on this line, so the overlong word stays alone and the break
                // comes right after it.
                text[i] = '\n';
                lineStart = i + 1;
            }
        } else if (text[i] == '\n') {
            if (fits(i)) {
                lastBlank = i;
                lineStart = i + 1;
            } else {
                if (lastBlank != std::string::npos)
                    text[lastBlank] = '\n';
                lineStart = i + 1;
                lastBlank = std::string::npos;
            }
        }
    }
    // With measure counting characters and width 5, "aa bb cc" keeps blank 5 as the last fitting
    // one; the whole text measures 8, so it becomes "aa bb\ncc" and 2 is returned.
    if (!fits(text.size()) && lastBlank != std::string::npos)
        text[lastBlank] = '\n';
    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

void WrapTextByChars(std::string& text, int n)
{
    int counter = 0;
    for (char& c : text) {
        // Blanks count as characters, and existing newlines do not reset the counter: with n 3,
        // "ab cd ef" becomes "ab cd\nef".
        if (c == ' ' && counter >= n) {
            c = '\n';
            counter = 0;
            continue;
        }
        ++counter;
    }
}
