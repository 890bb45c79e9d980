/*
 * Tests the text output and input of Vector3, Matrix3 and Quaternion. written() captures
 * operator<< output at a chosen precision, and exact strings pin the format: numbers separated by
 * spaces, each matrix row ending in a space, and the quaternion's scalar printed last.
 * FlushCountingBuffer tells std::endl from a bare newline by counting sync calls. The input tests
 * read that same format back and check that a failed read leaves the target value untouched.
 */
#include <iomanip>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <mathora/Quaternion.h>

#include "ApproxCompare.h"

namespace mathora::test {
namespace {

// The default of 6 equals a fresh stream's own precision, so written(value) matches plain output.
template <class Value>
std::string written(Value const& value, int precision = 6)
{
    std::ostringstream out;
    out << std::setprecision(precision) << value;
    return out.str();
}

TEST(StreamOutput, ExactTextOfEachType)
{
    struct Case
    {
        char const* what;
        std::string text;
        std::string expected;
    } const cases[] = {
        {"vector", written(Vector3<double>(1, -2.5, 3)), "1 -2.5 3"},
        {"float vector", written(Vector3<float>(0.25f, 0, 1e6f)), "0.25 0 1e+06"},
        {"identity matrix", written(Matrix3<double>(true)), "1 0 0 \n0 1 0 \n0 0 1 "},
        {"matrix in row order", written(Matrix3<double>(1, 2, 3, 4, 5, 6, 7, 8, 10)), "1 2 3 \n4 5 6 \n7 8 10 "},
        {"identity quaternion", written(Quaternion<double>()), "0 0 0 1"},
        {"stream's precision is used", written(Vector3<double>(1.0 / 3, 0, 0), 3), "0.333 0 0"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.text, c.expected) << c.what;
}

TEST(StreamOutput, UsesTheStreamsOwnNumberFormat)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(1) << Matrix3<double>(true);
    EXPECT_EQ(out.str(), "1.0 0.0 0.0 \n0.0 1.0 0.0 \n0.0 0.0 1.0 ");
    // The fixed flag set before output must still be set afterwards.
    EXPECT_TRUE(out.flags() & std::ios::fixed) << "operators leave the stream's format alone";
}

// Counts flushes, to tell std::endl from a bare newline.
class FlushCountingBuffer : public std::stringbuf
{
public:
    int flushes = 0;

protected:
    // std::ostream::flush, which std::endl calls, reaches sync through pubsync, while a bare '\n'
    // does not, so flushes counts std::endl uses.
    int sync() override
    {
        ++flushes;
        return std::stringbuf::sync();
    }
};

TEST(StreamOutput, MatrixRowsZeroAndOneEndWithEndl)
{
    FlushCountingBuffer buffer;
    std::ostream out(&buffer);
    out << Matrix3<double>(true);
    // Two flushes mean rows 0 and 1 end with std::endl, and the last row ends in its trailing
    // space.
    EXPECT_EQ(buffer.flushes, 2);
    EXPECT_EQ(buffer.str().back(), ' ') << "no newline after the last row";
}

TEST(StreamInput, ReadsWhatWasWrittenBack)
{
    // Newlines, trailing spaces and a tab separate the values, and operator>> skips all of them;
    // the last matrix is read as float.
    std::istringstream in("1 -2.5 3\n1 0 0 \n0 1 0 \n0 0 1 \t 0.5 0.5 -0.5 0.5\n1 2 3 4 5 6 7 8 10");
    Vector3<double> v;
    Matrix3<double> identity;
    Quaternion<double> q;
    Matrix3<float> rowOrder;
    in >> v >> identity >> q >> rowOrder;
    ASSERT_FALSE(in.fail());
    EXPECT_EQ(v, Vector3<double>(1, -2.5, 3));
    EXPECT_EQ(identity, Matrix3<double>(true));
    EXPECT_EQ(q, Quaternion<double>(0.5, 0.5, -0.5, 0.5));
    EXPECT_EQ(rowOrder, Matrix3<float>(1, 2, 3, 4, 5, 6, 7, 8, 10)) << "nine numbers in row order";
}

TEST(StreamInput, RoundTripKeepsFullPrecision)
{
    Matrix3<double> const M(Vector3<double>(0.3, -0.5, 0.8), 2.2);
    std::stringstream text;
    // 17 significant digits are enough to round-trip any double exactly, which is why a tolerance
    // of 0 can hold.
    text << std::setprecision(17) << M;
    Matrix3<double> readBack;
    text >> readBack;
    EXPECT_PRED_FORMAT3(approxEqual, readBack, M, 0.0);
}

// Short or garbled text sets the stream's fail state and leaves the value as it was.
TEST(StreamInput, BadInputLeavesValueUnchanged)
{
    struct Case
    {
        char const* what;
        char const* text;
    } const cases[] = {
        {"empty", ""},
        {"too few numbers", "1 2"},
        {"garbage after the first number", "1 x 3 4 5 6 7 8 9"},
        {"not a number at all", "abc def ghi jkl"},
    };
    for (Case const& c : cases) {
        // Separate streams let each type read the same text from its start.
        std::istringstream vectorIn(c.text), matrixIn(c.text), quaternionIn(c.text);
        Vector3<double> v(7, 8, 9);
        Matrix3<double> m(true);
        Quaternion<double> q(0.5, 0.5, 0.5, 0.5);
        vectorIn >> v;
        matrixIn >> m;
        quaternionIn >> q;
        // "1 2" runs out of numbers, and "1 x ..." stops at x after one value has been read, yet
        // all three targets must stay unchanged.
        EXPECT_TRUE(vectorIn.fail() && matrixIn.fail() && quaternionIn.fail()) << c.what;
        EXPECT_EQ(v, Vector3<double>(7, 8, 9)) << c.what;
        EXPECT_EQ(m, Matrix3<double>(true)) << c.what;
        EXPECT_EQ(q, Quaternion<double>(0.5, 0.5, 0.5, 0.5)) << c.what;
    }
}

} // namespace
} // namespace mathora::test
