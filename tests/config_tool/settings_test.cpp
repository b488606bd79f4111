// The numeric answers: conversion, the line count fallback, the capacity bounds.
#include <gtest/gtest.h>

#include "config_tool/config_tool.h"

namespace {

TEST(TovelcfgSettings, TextToNumber) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"500", 500},     {"  43", 43},  {"+12", 12},        {"-7", -7},
      {"12ab", 12},     {"", 0},       {"abc", 0},         {"-", 0},
      {"   ", 0},       {"65536", 65536}, {"99999", 99999},
      {"123456789012345678901234567890", 99999999},
  };
  for (const Case& c : cases) EXPECT_EQ(text_to_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(TovelcfgSettings, LineCountFallsBackTo25) {
  struct Case {
    const char* text;
    int16_t lines;
  } cases[] = {
      {"43", 43}, {"50", 50}, {"25", 25}, {"30", 25},    {"0", 25},
      {"", 25},   {"ab", 25}, {"-43", 25}, {"65579", 25},  // 65536 + 43 must not wrap to 43
  };
  for (const Case& c : cases)
    EXPECT_EQ(line_count(text_to_number(c.text)), c.lines) << '"' << c.text << '"';
}

TEST(TovelcfgSettings, DirectoryMaximumFollowsFilesPerArchive) {
  EXPECT_EQ(directory_maximum(500), 956);
  EXPECT_EQ(directory_maximum(1100), 356);
  EXPECT_EQ(directory_maximum(0), 1456);
}

TEST(TovelcfgSettings, CapacityBounds) {
  struct Case {
    const char* text;
    uint16_t minimum, maximum;
    bool accepted;
    int16_t value;
  } cases[] = {
      {"1100", 0, 1100, true, 1100}, {"1101", 0, 1100, false, 0}, {"", 0, 1100, true, 0},
      {"956", 2, 956, true, 956},    {"957", 2, 956, false, 0},   {"-1", 0, 1100, false, 0},
      {"99999", 0, 1100, false, 0},  {"65536", 2, 1456, false, 0}, {"65537", 2, 1456, false, 0},
      {" 12", 0, 1100, true, 12},    {"+12 ", 0, 1100, true, 12},
      // Not a whole number: asked again rather than cut at the first other character.
      {"12ab", 0, 1100, false, 0},   {"1,000", 0, 1100, false, 0}, {"1 2", 0, 1100, false, 0},
      {"abc", 0, 1100, false, 0},    {"-", 0, 1100, false, 0},
      // Files per directory: the table needs room for its end mark and one file.
      {"", 2, 956, false, 0},        {"0", 2, 956, false, 0},     {"1", 2, 956, false, 0},
      {"2", 2, 956, true, 2},
  };
  for (const Case& c : cases) {
    int16_t value = -99;
    EXPECT_EQ(capacity_from_text(c.text, c.minimum, c.maximum, &value), c.accepted)
        << '"' << c.text << '"';
    EXPECT_EQ(value, c.accepted ? c.value : -99) << '"' << c.text << '"';
  }
}

}  // namespace
