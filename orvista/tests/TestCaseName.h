#pragma once

#include <cctype>
#include <string>

// A test-case description turned into a GoogleTest parameter name (letters, digits, underscores).
inline std::string testCaseName(std::string description)
{
    for (char& ch : description)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return description;
}
