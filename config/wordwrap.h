#pragma once
// Word wrapping of label and item texts.
#include <functional>
#include <string>
#include <string_view>

// Greedy word wrap in place to a width that measure gives for a text;
// returns the number of lines.
int WrapTextByWidth(std::string& text, int width, const std::function<int(std::string_view)>& measure);
// A blank met after at least n characters becomes a newline.
void WrapTextByChars(std::string& text, int n);
