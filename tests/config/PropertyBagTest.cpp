// The generic accessors of the property bag: addressing, trimming, codes, conversions, texts.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "config/BagDump.h"
#include "config/PropertyBag.h"

namespace {

using morvex_test::DumpBag;

class PropertyBag : public ::testing::Test {
 protected:
  void SetUp() override { bag.SetValueString("Country", "Size", "10"); }
  CPropertyBag bag;
};

TEST_F(PropertyBag, NullAndEmptySectionBothAddressEmptySection) {
  bag.SetValueString(nullptr, "A", "1");
  bag.SetValueString("", "B", "2");
  EXPECT_EQ("[Country]Size=10;[Empty Section]A=1;B=2;", DumpBag(bag));
  std::string s;
  EXPECT_EQ(0, bag.GetValueString(nullptr, "B", &s, nullptr));
  EXPECT_EQ("2", s);
  EXPECT_EQ(0, bag.GetValueString("Empty Section", "A", &s, nullptr));
}

TEST_F(PropertyBag, SectionNamesAreTrimmedButCaseSensitiveAndKeysLookedUpAsGiven) {
  std::string s = "old";
  EXPECT_EQ(0, bag.GetValueString(" Country\t", "Size", &s, nullptr));
  EXPECT_EQ("10", s);
  s = "old";
  EXPECT_EQ(PROP_ERR_SECTION_NOT_FOUND, bag.GetValueString("country", "Size", &s, nullptr));
  EXPECT_EQ(PROP_ERR_KEY_NOT_FOUND, bag.GetValueString("Country", " Size", &s, nullptr));
  EXPECT_EQ("old", s);
  // A name of blanks alone is the empty name, a section of its own.
  bag.SetValueString("  ", "K", "1");
  EXPECT_EQ("[]K=1;[Country]Size=10;", DumpBag(bag));
}

TEST_F(PropertyBag, KeysAndValuesAreStoredTrimmed) {
  bag.SetValueString("Country", " \tSize ", "  20 \r\n");
  EXPECT_EQ("[Country]Size=20;", DumpBag(bag));
}

TEST_F(PropertyBag, EmptyValueRemovesKeyButKeepsSection) {
  for (const char* pValue : {static_cast<const char*>(nullptr), "", " \t "}) {
    bag.SetValueString("Country", "Size", "10");
    bag.SetValueString("Country", "Size", pValue);
    EXPECT_EQ("[Country]", DumpBag(bag));
  }
  long l = 0;
  EXPECT_EQ(PROP_ERR_KEY_DEFAULT_USED, bag.GetValueLong("Country", "Size", &l, 7));
  EXPECT_EQ(7, l);
  // Removing from a section that did not exist still creates it.
  bag.SetValueString("New", "K", "");
  EXPECT_EQ("[Country][New]", DumpBag(bag));
}

TEST_F(PropertyBag, GetValueStringCodes) {
  std::string s = "old";
  EXPECT_EQ(PROP_ERR_SECTION_NOT_FOUND, bag.GetValueString("Nope", "Size", &s, nullptr));
  EXPECT_EQ("old", s);
  EXPECT_EQ(PROP_ERR_KEY_NOT_FOUND, bag.GetValueString("Country", "Nope", &s, nullptr));
  EXPECT_EQ("old", s);
  EXPECT_EQ(PROP_ERR_SECTION_DEFAULT_USED, bag.GetValueString("Nope", "Size", &s, "d1"));
  EXPECT_EQ("d1", s);
  EXPECT_EQ(PROP_ERR_KEY_DEFAULT_USED, bag.GetValueString("Country", "Nope", &s, "d2"));
  EXPECT_EQ("d2", s);
}

TEST_F(PropertyBag, TypedReadersStoreTheDefaultWhenMissing) {
  long l = 1;
  float f = 1;
  size_t z = 1;
  EXPECT_EQ(PROP_ERR_SECTION_DEFAULT_USED, bag.GetValueLong("Nope", "K", &l, 5));
  EXPECT_EQ(PROP_ERR_SECTION_DEFAULT_USED, bag.GetValueFloat("Nope", "K", &f, 2.5f));
  EXPECT_EQ(PROP_ERR_SECTION_DEFAULT_USED, bag.GetValueSizeT("Nope", "K", &z, 9));
  EXPECT_EQ(5, l);
  EXPECT_EQ(2.5f, f);
  EXPECT_EQ(9u, z);
  EXPECT_EQ(PROP_ERR_KEY_DEFAULT_USED, bag.GetValueLong("Country", "K", &l, 6));
  EXPECT_EQ(PROP_ERR_KEY_DEFAULT_USED, bag.GetValueFloat("Country", "K", &f, 3.5f));
  EXPECT_EQ(PROP_ERR_KEY_DEFAULT_USED, bag.GetValueSizeT("Country", "K", &z, 8));
  EXPECT_EQ(6, l);
  EXPECT_EQ(3.5f, f);
  EXPECT_EQ(8u, z);
}

struct SConversionCase {
  const char* szText;
  long lLong;
  float fFloat;
  size_t sizeValue;  // read with the default 42
};

// Shown in test listings instead of the case's raw bytes.
void PrintTo(const SConversionCase& c, std::ostream* pOut) { *pOut << "\"" << c.szText << "\""; }

class PropertyBagConversion : public ::testing::TestWithParam<SConversionCase> {};

TEST_P(PropertyBagConversion, ConvertsTheStoredText) {
  CPropertyBag bag;
  bag.SetValueString("S", "K", GetParam().szText);
  long l = -1;
  float f = -1;
  size_t z = 1;
  EXPECT_EQ(0, bag.GetValueLong("S", "K", &l, 99));
  EXPECT_EQ(0, bag.GetValueFloat("S", "K", &f, 99));
  EXPECT_EQ(0, bag.GetValueSizeT("S", "K", &z, 42));
  EXPECT_EQ(GetParam().lLong, l);
  EXPECT_FLOAT_EQ(GetParam().fFloat, f);
  EXPECT_EQ(GetParam().sizeValue, z);
}

INSTANTIATE_TEST_SUITE_P(Cases, PropertyBagConversion,
                         ::testing::Values(SConversionCase{"12abc", 12, 12.0f, 12}, SConversionCase{"abc", 0, 0.0f, 42},
                                           // A stored value is trimmed, so the blank is gone anyway.
                                           SConversionCase{" -7", -7, -7.0f, SIZE_MAX - 6},
                                           SConversionCase{"-1", -1, -1.0f, SIZE_MAX},
                                           SConversionCase{"1e3", 1, 1000.0f, 1},
                                           SConversionCase{"250.5", 250, 250.5f, 250},
                                           SConversionCase{"+8", 8, 8.0f, 8}, SConversionCase{"0x10", 0, 16.0f, 0},
                                           SConversionCase{"99999999999999999999", LONG_MAX, 1e20f, SIZE_MAX}));

struct SStoreCase {
  const char* szName;
  bool bFloat;
  double dValue;
  const char* szStored;
};

// Shown in test listings instead of the case's raw bytes.
void PrintTo(const SStoreCase& c, std::ostream* pOut) { *pOut << c.szName; }

class PropertyBagStore : public ::testing::TestWithParam<SStoreCase> {};

TEST_P(PropertyBagStore, FormatsTheNumber) {
  CPropertyBag bag;
  if (GetParam().bFloat) {
    EXPECT_EQ(0, bag.SetValueFloat("S", "K", static_cast<float>(GetParam().dValue)));
  } else {
    EXPECT_EQ(0, bag.SetValueLong("S", "K", static_cast<long>(GetParam().dValue)));
  }
  std::string s;
  EXPECT_EQ(0, bag.GetValueString("S", "K", &s, nullptr));
  EXPECT_EQ(GetParam().szStored, s);
}

INSTANTIATE_TEST_SUITE_P(Cases, PropertyBagStore,
                         ::testing::Values(SStoreCase{"Float100", true, 100.0, "100.000000"},
                                           SStoreCase{"Float250_5", true, 250.5, "250.500000"},
                                           SStoreCase{"FloatNegative", true, -0.25, "-0.250000"},
                                           SStoreCase{"LongNegative", false, -5, "-5"},
                                           SStoreCase{"LongZero", false, 0, "0"}),
                         [](const testing::TestParamInfo<SStoreCase>& info) { return info.param.szName; });

TEST(PropertyBagStoreLimits, ExtremeNumbersAreStoredWhole) {
  CPropertyBag bag;
  bag.SetValueLong("S", "L", LONG_MIN);
  // "%f" of the largest float is 46 characters: it must not be cut to fit a small buffer.
  bag.SetValueFloat("S", "F", 3.4e38f);
  char szExpected[128];
  snprintf(szExpected, sizeof(szExpected), "%f", static_cast<double>(3.4e38f));
  std::string s;
  bag.GetValueString("S", "L", &s, nullptr);
  EXPECT_EQ("-9223372036854775808", s);
  bag.GetValueString("S", "F", &s, nullptr);
  EXPECT_EQ(szExpected, s);
  EXPECT_GT(s.size(), 32u);
  float f = 0;
  EXPECT_EQ(0, bag.GetValueFloat("S", "F", &f, 0));
  EXPECT_EQ(3.4e38f, f);
  long l = 0;
  EXPECT_EQ(0, bag.GetValueLong("S", "L", &l, 0));
  EXPECT_EQ(LONG_MIN, l);
}

TEST_F(PropertyBag, RemoveProperties) {
  bag.SetValueString("Country", "Other", "1");
  bag.SetValueString("City", "N", "1");
  EXPECT_EQ(0, bag.RemoveProperties("Country", "Size"));
  EXPECT_EQ(0, bag.RemoveProperties("Country", "Size"));  // also when it is not there
  EXPECT_EQ("[City]N=1;[Country]Other=1;", DumpBag(bag));
  EXPECT_EQ(PROP_ERR_SECTION_NOT_FOUND, bag.RemoveProperties("Nope", nullptr));
  EXPECT_EQ(PROP_ERR_SECTION_NOT_FOUND, bag.RemoveProperties("Nope", "K"));
  EXPECT_EQ(0, bag.RemoveProperties(" Country\t", nullptr));
  EXPECT_EQ("[City]N=1;", DumpBag(bag));
  EXPECT_EQ(PROP_ERR_SECTION_NOT_FOUND, bag.RemoveProperties("", nullptr));
  EXPECT_EQ("", DumpBag(bag));
  bag.SetValueString("City", "N", "1");
  EXPECT_EQ(PROP_ERR_SECTION_NOT_FOUND, bag.RemoveProperties(nullptr, "N"));
  EXPECT_EQ("", DumpBag(bag));
}

TEST_F(PropertyBag, NullKeyStoresNothingAndIsNeverFound) {
  bag.SetValueString("Country", nullptr, "5");
  EXPECT_EQ("[Country]Size=10;", DumpBag(bag));
  std::string s;
  EXPECT_EQ(PROP_ERR_KEY_NOT_FOUND, bag.GetValueString("Country", nullptr, &s, nullptr));
}

struct SDescriptionCase {
  long lCode;
  const char* szText;
};

// Shown in test listings instead of the case's raw bytes.
void PrintTo(const SDescriptionCase& c, std::ostream* pOut) { *pOut << c.lCode; }

class PropertyBagDescription : public ::testing::TestWithParam<SDescriptionCase> {};

TEST_P(PropertyBagDescription, DescribesTheCode) {
  CPropertyBag bag;
  EXPECT_STREQ(GetParam().szText, bag.GetErrorDescription(GetParam().lCode));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PropertyBagDescription,
    ::testing::Values(
        SDescriptionCase{0, "Error ERR_NOERROR, No error occured."},
        SDescriptionCase{20001, "Error PROP_ERR_EPERM, Operation not permitted."},
        SDescriptionCase{20002, "Error PROP_ERR_ENOENT, No such file or directory."},
        SDescriptionCase{20003, "Error PROP_ERR_ESRCH, No such process."},
        SDescriptionCase{20004, "Error PROP_ERR_EINTR, Interrupted system call."},
        SDescriptionCase{20005, "Error PROP_ERR_EIO, Input / output error."},
        SDescriptionCase{20050, "Error PROP_ERR_OPEN_FILE, error while opening Property file."},
        SDescriptionCase{20051,
                         "Error PROP_ERR_KEY_NOT_FOUND, the given key was not found in the propery bag, default is "
                         "used if available."},
        SDescriptionCase{20052, "Unexpected error: 20052, an unknown error has accured"},
        SDescriptionCase{20053,
                         "Error PROP_ERR_SECTION_NOT_FOUND, the given Section was not found in the propery bag, "
                         "default is used if available."},
        SDescriptionCase{20054, "Unexpected error: 20054, an unknown error has accured"},
        SDescriptionCase{20055, "Error PROP_ERR_READ_FILE, there was an error reading the property file.\r\n"},
        SDescriptionCase{20056,
                         "Error PROP_ERR_SECTION_NO_CLOSE_BRACKED, while parsing the property file a closing section "
                         "bracket was missing."},
        SDescriptionCase{2, "Unexpected error: 2, an unknown error has accured"},
        SDescriptionCase{LONG_MIN, "Unexpected error: -9223372036854775808, an unknown error has accured"}));

TEST(PropertyBagErrorState, ResetClearsCodeAndText) {
  CPropertyBag bag;
  const char* pText = bag.GetErrorDescription(-3);
  EXPECT_STREQ("Unexpected error: -3, an unknown error has accured", pText);
  bag.SetLastError(20056);
  EXPECT_EQ(20056, bag.GetLastError());
  bag.ResetLastError();
  EXPECT_EQ(0, bag.GetLastError());
  EXPECT_STREQ("", pText);
}

}  // namespace
