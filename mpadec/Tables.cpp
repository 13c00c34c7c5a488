// Fixed tables of the decoder, each named once, and the tables derived from them by the
// standards' formulas (computed once, before the first frame).
#include "mpadec/MpaState.h"

#include <math.h>
#include <string.h>

// Supplies the constants of the MPEG audio layers and computes the remaining tables into the
// shared mpaTab. mpaTablesInit runs the builders once, and its ready flag makes later calls return
// at once. The Huffman part has an order of its own: the code lists become multi-level lookups in
// one pool, and the tables of whole value pairs are then read out of those lookups. In the bitrate
// table the middle index runs Layer III, II, I, in kbit/s, and the zeros at indices 0 and 15 stand
// for no listed rate.
const int32_t mpaBitrateTable[2][3][16] = {
    {   // ID 0: lower sampling frequencies
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    },
    {   // ID 1
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    },
};

// In Hz, by [ID][sampling-rate index]. Index 3 is reserved in the frame header, so its 0 has to be
// turned away before the rate is used as a divisor.
const int32_t mpaRateTable[2][4] = {
    {22050, 24000, 16000, 0},
    {44100, 48000, 32000, 0},
};

// Synthesis window D[i] x 65536 (the values are exact multiples of 2^-16).
const int32_t mpaSynthWindowD[512] = {
    0, -1, -1, -1, -1, -1, -1, -2, -2, -2, -2, -3,
    -3, -4, -4, -5, -5, -6, -7, -7, -8, -9, -10, -11,
    -13, -14, -16, -17, -19, -21, -24, -26, -29, -31, -35, -38,
    -41, -45, -49, -53, -58, -63, -68, -73, -79, -85, -91, -97,
    -104, -111, -117, -125, -132, -139, -147, -154, -161, -169, -176, -183,
    -190, -196, -202, -208, 213, 218, 222, 225, 227, 228, 228, 227,
    224, 221, 215, 208, 200, 189, 177, 163, 146, 127, 106, 83,
    57, 29, -2, -36, -72, -111, -153, -197, -244, -294, -347, -401,
    -459, -519, -581, -645, -711, -779, -848, -919, -991, -1064, -1137, -1210,
    -1283, -1356, -1428, -1498, -1567, -1634, -1698, -1759, -1817, -1870, -1919, -1962,
    -2001, -2032, -2057, -2075, -2085, -2087, -2080, -2063, 2037, 2000, 1952, 1893,
    1822, 1739, 1644, 1535, 1414, 1280, 1131, 970, 794, 605, 402, 185,
    -45, -288, -545, -814, -1095, -1388, -1692, -2006, -2330, -2663, -3004, -3351,
    -3705, -4063, -4425, -4788, -5153, -5517, -5879, -6237, -6589, -6935, -7271, -7597,
    -7910, -8209, -8491, -8755, -8998, -9219, -9416, -9585, -9727, -9838, -9916, -9959,
    -9966, -9935, -9863, -9750, -9592, -9389, -9139, -8840, -8492, -8092, -7640, -7134,
    6574, 5959, 5288, 4561, 3776, 2935, 2037, 1082, 70, -998, -2122, -3300,
    -4533, -5818, -7154, -8540, -9975, -11455, -12980, -14548, -16155, -17799, -19478, -21189,
    -22929, -24694, -26482, -28289, -30112, -31947, -33791, -35640, -37489, -39336, -41176, -43006,
    -44821, -46617, -48390, -50137, -51853, -53534, -55178, -56778, -58333, -59838, -61289, -62684,
    -64019, -65290, -66494, -67629, -68692, -69679, -70590, -71420, -72169, -72835, -73415, -73908,
    -74313, -74630, -74856, -74992, 75038, 74992, 74856, 74630, 74313, 73908, 73415, 72835,
    72169, 71420, 70590, 69679, 68692, 67629, 66494, 65290, 64019, 62684, 61289, 59838,
    58333, 56778, 55178, 53534, 51853, 50137, 48390, 46617, 44821, 43006, 41176, 39336,
    37489, 35640, 33791, 31947, 30112, 28289, 26482, 24694, 22929, 21189, 19478, 17799,
    16155, 14548, 12980, 11455, 9975, 8540, 7154, 5818, 4533, 3300, 2122, 998,
    -70, -1082, -2037, -2935, -3776, -4561, -5288, -5959, 6574, 7134, 7640, 8092,
    8492, 8840, 9139, 9389, 9592, 9750, 9863, 9935, 9966, 9959, 9916, 9838,
    9727, 9585, 9416, 9219, 8998, 8755, 8491, 8209, 7910, 7597, 7271, 6935,
    6589, 6237, 5879, 5517, 5153, 4788, 4425, 4063, 3705, 3351, 3004, 2663,
    2330, 2006, 1692, 1388, 1095, 814, 545, 288, 45, -185, -402, -605,
    -794, -970, -1131, -1280, -1414, -1535, -1644, -1739, -1822, -1893, -1952, -2000,
    2037, 2063, 2080, 2087, 2085, 2075, 2057, 2032, 2001, 1962, 1919, 1870,
    1817, 1759, 1698, 1634, 1567, 1498, 1428, 1356, 1283, 1210, 1137, 1064,
    991, 919, 848, 779, 711, 645, 581, 519, 459, 401, 347, 294,
    244, 197, 153, 111, 72, 36, 2, -29, -57, -83, -106, -127,
    -146, -163, -177, -189, -200, -208, -215, -221, -224, -227, -228, -228,
    -227, -225, -222, -218, 213, 208, 202, 196, 190, 183, 176, 169,
    161, 154, 147, 139, 132, 125, 117, 111, 104, 97, 91, 85,
    79, 73, 68, 63, 58, 53, 49, 45, 41, 38, 35, 31,
    29, 26, 24, 21, 19, 17, 16, 14, 13, 11, 10, 9,
    8, 7, 7, 6, 5, 5, 4, 4, 3, 3, 2, 2,
    2, 2, 1, 1, 1, 1, 1, 1,
};
// Layer III big-value code lists: (length << 16) | code, in order x * size + y.
const uint32_t mpaHuffCodeList[1378] = {
    // table 1 (2x2)
    0x010001, 0x030001, 0x020001, 0x030000,
    // table 2 (3x3)
    0x010001, 0x030002, 0x060001, 0x030003, 0x030001, 0x050001, 0x050003, 0x050002,
    0x060000,
    // table 3 (3x3)
    0x020003, 0x020002, 0x060001, 0x030001, 0x020001, 0x050001, 0x050003, 0x050002,
    0x060000,
    // table 5 (4x4)
    0x010001, 0x030002, 0x060006, 0x070005, 0x030003, 0x030001, 0x060004, 0x070004,
    0x060007, 0x060005, 0x070007, 0x080001, 0x070006, 0x060001, 0x070001, 0x080000,
    // table 6 (4x4)
    0x030007, 0x030003, 0x050005, 0x070001, 0x030006, 0x020002, 0x040003, 0x050002,
    0x040005, 0x040004, 0x050004, 0x060001, 0x060003, 0x050003, 0x060002, 0x070000,
    // table 7 (6x6)
    0x010001, 0x030002, 0x06000A, 0x080013, 0x080010, 0x09000A, 0x030003, 0x040003,
    0x060007, 0x07000A, 0x070005, 0x080003, 0x06000B, 0x050004, 0x07000D, 0x080011,
    0x080008, 0x090004, 0x07000C, 0x07000B, 0x080012, 0x09000F, 0x09000B, 0x090002,
    0x070007, 0x070006, 0x080009, 0x09000E, 0x090003, 0x0A0001, 0x080006, 0x080004,
    0x090005, 0x0A0003, 0x0A0002, 0x0A0000,
    // table 8 (6x6)
    0x020003, 0x030004, 0x060006, 0x080012, 0x08000C, 0x090005, 0x030005, 0x020001,
    0x040002, 0x080010, 0x080009, 0x080003, 0x060007, 0x040003, 0x060005, 0x08000E,
    0x080007, 0x090003, 0x080013, 0x080011, 0x08000F, 0x09000D, 0x09000A, 0x0A0004,
    0x08000D, 0x070005, 0x080008, 0x09000B, 0x0A0005, 0x0A0001, 0x09000C, 0x080004,
    0x090004, 0x090001, 0x0B0001, 0x0B0000,
    // table 9 (6x6)
    0x030007, 0x030005, 0x050009, 0x06000E, 0x08000F, 0x090007, 0x030006, 0x030004,
    0x040005, 0x050005, 0x060006, 0x080007, 0x040007, 0x040006, 0x050008, 0x060008,
    0x070008, 0x080005, 0x06000F, 0x050006, 0x060009, 0x07000A, 0x070005, 0x080001,
    0x07000B, 0x060007, 0x070009, 0x070006, 0x080004, 0x090001, 0x08000E, 0x070004,
    0x080006, 0x080002, 0x090006, 0x090000,
    // table 10 (8x8)
    0x010001, 0x030002, 0x06000A, 0x080017, 0x090023, 0x09001E, 0x09000C, 0x0A0011,
    0x030003, 0x040003, 0x060008, 0x07000C, 0x080012, 0x090015, 0x08000C, 0x080007,
    0x06000B, 0x060009, 0x07000F, 0x080015, 0x090020, 0x0A0028, 0x090013, 0x090006,
    0x07000E, 0x07000D, 0x080016, 0x090022, 0x0A002E, 0x0A0017, 0x090012, 0x0A0007,
    0x080014, 0x080013, 0x090021, 0x0A002F, 0x0A001B, 0x0A0016, 0x0A0009, 0x0A0003,
    0x09001F, 0x090016, 0x0A0029, 0x0A001A, 0x0B0015, 0x0B0014, 0x0A0005, 0x0B0003,
    0x08000E, 0x08000D, 0x09000A, 0x0A000B, 0x0A0010, 0x0A0006, 0x0B0005, 0x0B0001,
    0x090009, 0x080008, 0x090007, 0x0A0008, 0x0A0004, 0x0B0004, 0x0B0002, 0x0B0000,
    // table 11 (8x8)
    0x020003, 0x030004, 0x05000A, 0x070018, 0x080022, 0x090021, 0x080015, 0x09000F,
    0x030005, 0x030003, 0x040004, 0x06000A, 0x080020, 0x080011, 0x07000B, 0x08000A,
    0x05000B, 0x050007, 0x06000D, 0x070012, 0x08001E, 0x09001F, 0x080014, 0x080005,
    0x070019, 0x06000B, 0x070013, 0x09003B, 0x08001B, 0x0A0012, 0x08000C, 0x090005,
    0x080023, 0x080021, 0x08001F, 0x09003A, 0x09001E, 0x0A0010, 0x090007, 0x0A0005,
    0x08001C, 0x08001A, 0x090020, 0x0A0013, 0x0A0011, 0x0B000F, 0x0A0008, 0x0B000E,
    0x08000E, 0x07000C, 0x070009, 0x08000D, 0x09000E, 0x0A0009, 0x0A0004, 0x0A0001,
    0x08000B, 0x070004, 0x080006, 0x090006, 0x0A0006, 0x0A0003, 0x0A0002, 0x0A0000,
    // table 12 (8x8)
    0x040009, 0x030006, 0x050010, 0x070021, 0x080029, 0x090027, 0x090026, 0x09001A,
    0x030007, 0x030005, 0x040006, 0x050009, 0x070017, 0x070010, 0x08001A, 0x08000B,
    0x050011, 0x040007, 0x05000B, 0x06000E, 0x070015, 0x08001E, 0x07000A, 0x080007,
    0x060011, 0x05000A, 0x06000F, 0x06000C, 0x070012, 0x08001C, 0x08000E, 0x080005,
    0x070020, 0x06000D, 0x070016, 0x070013, 0x080012, 0x080010, 0x080009, 0x090005,
    0x080028, 0x070011, 0x08001F, 0x08001D, 0x080011, 0x09000D, 0x080004, 0x090002,
    0x08001B, 0x07000C, 0x07000B, 0x08000F, 0x08000A, 0x090007, 0x090004, 0x0A0001,
    0x09001B, 0x08000C, 0x080008, 0x09000C, 0x090006, 0x090003, 0x090001, 0x0A0000,
    // table 13 (16x16)
    0x010001, 0x040005, 0x06000E, 0x070015, 0x080022, 0x090033, 0x09002E, 0x0A0047,
    0x09002A, 0x0A0034, 0x0B0044, 0x0B0034, 0x0C0043, 0x0C002C, 0x0D002B, 0x0D0013,
    0x030003, 0x040004, 0x06000C, 0x070013, 0x08001F, 0x08001A, 0x09002C, 0x090021,
    0x09001F, 0x090018, 0x0A0020, 0x0A0018, 0x0B001F, 0x0C0023, 0x0C0016, 0x0C000E,
    0x06000F, 0x06000D, 0x070017, 0x080024, 0x09003B, 0x090031, 0x0A004D, 0x0A0041,
    0x09001D, 0x0A0028, 0x0A001E, 0x0B0028, 0x0B001B, 0x0C0021, 0x0D002A, 0x0D0010,
    0x070016, 0x070014, 0x080025, 0x09003D, 0x090038, 0x0A004F, 0x0A0049, 0x0A0040,
    0x0A002B, 0x0B004C, 0x0B0038, 0x0B0025, 0x0B001A, 0x0C001F, 0x0D0019, 0x0D000E,
    0x080023, 0x070010, 0x09003C, 0x090039, 0x0A0061, 0x0A004B, 0x0B0072, 0x0B005B,
    0x0A0036, 0x0B0049, 0x0B0037, 0x0C0029, 0x0C0030, 0x0D0035, 0x0D0017, 0x0E0018,
    0x09003A, 0x08001B, 0x090032, 0x0A0060, 0x0A004C, 0x0A0046, 0x0B005D, 0x0B0054,
    0x0B004D, 0x0B003A, 0x0C004F, 0x0B001D, 0x0D004A, 0x0D0031, 0x0E0029, 0x0E0011,
    0x09002F, 0x09002D, 0x0A004E, 0x0A004A, 0x0B0073, 0x0B005E, 0x0B005A, 0x0B004F,
    0x0B0045, 0x0C0053, 0x0C0047, 0x0C0032, 0x0D003B, 0x0D0026, 0x0E0024, 0x0E000F,
    0x0A0048, 0x090022, 0x0A0038, 0x0B005F, 0x0B005C, 0x0B0055, 0x0C005B, 0x0C005A,
    0x0C0056, 0x0C0049, 0x0D004D, 0x0D0041, 0x0D0033, 0x0E002C, 0x10002B, 0x10002A,
    0x09002B, 0x080014, 0x09001E, 0x0A002C, 0x0A0037, 0x0B004E, 0x0B0048, 0x0C0057,
    0x0C004E, 0x0C003D, 0x0C002E, 0x0D0036, 0x0D0025, 0x0E001E, 0x0F0014, 0x0F0010,
    0x0A0035, 0x090019, 0x0A0029, 0x0A0025, 0x0B002C, 0x0B003B, 0x0B0036, 0x0D0051,
    0x0C0042, 0x0D004C, 0x0D0039, 0x0E0036, 0x0E0025, 0x0E0012, 0x100027, 0x0F000B,
    0x0A0023, 0x0A0021, 0x0A001F, 0x0B0039, 0x0B002A, 0x0C0052, 0x0C0048, 0x0D0050,
    0x0C002F, 0x0D003A, 0x0E0037, 0x0D0015, 0x0E0016, 0x0F001A, 0x100026, 0x110016,
    0x0B0035, 0x0A0019, 0x0A0017, 0x0B0026, 0x0C0046, 0x0C003C, 0x0C0033, 0x0C0024,
    0x0D0037, 0x0D001A, 0x0D0022, 0x0E0017, 0x0F001B, 0x0F000E, 0x0F0009, 0x100007,
    0x0B0022, 0x0B0020, 0x0B001C, 0x0C0027, 0x0C0031, 0x0D004B, 0x0C001E, 0x0D0034,
    0x0E0030, 0x0E0028, 0x0F0034, 0x0F001C, 0x0F0012, 0x100011, 0x100009, 0x100005,
    0x0C002D, 0x0B0015, 0x0C0022, 0x0D0040, 0x0D0038, 0x0D0032, 0x0E0031, 0x0E002D,
    0x0E001F, 0x0E0013, 0x0E000C, 0x0F000F, 0x10000A, 0x0F0007, 0x100006, 0x100003,
    0x0D0030, 0x0C0017, 0x0C0014, 0x0D0027, 0x0D0024, 0x0D0023, 0x0F0035, 0x0E0015,
    0x0E0010, 0x110017, 0x0F000D, 0x0F000A, 0x0F0006, 0x110001, 0x100004, 0x100002,
    0x0C0010, 0x0C000F, 0x0D0011, 0x0E001B, 0x0E0019, 0x0E0014, 0x0F001D, 0x0E000B,
    0x0F0011, 0x0F000C, 0x100010, 0x100008, 0x130001, 0x120001, 0x130000, 0x100001,
    // table 15 (16x16)
    0x030007, 0x04000C, 0x050012, 0x070035, 0x07002F, 0x08004C, 0x09007C, 0x09006C,
    0x090059, 0x0A007B, 0x0A006C, 0x0B0077, 0x0B006B, 0x0B0051, 0x0C007A, 0x0D003F,
    0x04000D, 0x030005, 0x050010, 0x06001B, 0x07002E, 0x070024, 0x08003D, 0x080033,
    0x08002A, 0x090046, 0x090034, 0x0A0053, 0x0A0041, 0x0A0029, 0x0B003B, 0x0B0024,
    0x050013, 0x050011, 0x05000F, 0x060018, 0x070029, 0x070022, 0x08003B, 0x080030,
    0x080028, 0x090040, 0x090032, 0x0A004E, 0x0A003E, 0x0B0050, 0x0B0038, 0x0B0021,
    0x06001D, 0x06001C, 0x060019, 0x07002B, 0x070027, 0x08003F, 0x080037, 0x09005D,
    0x09004C, 0x09003B, 0x0A005D, 0x0A0048, 0x0A0036, 0x0B004B, 0x0B0032, 0x0B001D,
    0x070034, 0x060016, 0x07002A, 0x070028, 0x080043, 0x080039, 0x09005F, 0x09004F,
    0x090048, 0x090039, 0x0A0059, 0x0A0045, 0x0A0031, 0x0B0042, 0x0B002E, 0x0B001B,
    0x08004D, 0x070025, 0x070023, 0x080042, 0x08003A, 0x080034, 0x09005B, 0x09004A,
    0x09003E, 0x090030, 0x0A004F, 0x0A003F, 0x0B005A, 0x0B003E, 0x0B0028, 0x0C0026,
    0x09007D, 0x070020, 0x08003C, 0x080038, 0x080032, 0x09005C, 0x09004E, 0x090041,
    0x090037, 0x0A0057, 0x0A0047, 0x0A0033, 0x0B0049, 0x0B0033, 0x0C0046, 0x0C001E,
    0x09006D, 0x080035, 0x080031, 0x09005E, 0x090058, 0x09004B, 0x090042, 0x0A007A,
    0x0A005B, 0x0A0049, 0x0A0038, 0x0A002A, 0x0B0040, 0x0B002C, 0x0B0015, 0x0C0019,
    0x09005A, 0x08002B, 0x080029, 0x09004D, 0x090049, 0x09003F, 0x090038, 0x0A005C,
    0x0A004D, 0x0A0042, 0x0A002F, 0x0B0043, 0x0B0030, 0x0C0035, 0x0C0024, 0x0C0014,
    0x090047, 0x080022, 0x090043, 0x09003C, 0x09003A, 0x090031, 0x0A0058, 0x0A004C,
    0x0A0043, 0x0B006A, 0x0B0047, 0x0B0036, 0x0B0026, 0x0C0027, 0x0C0017, 0x0C000F,
    0x0A006D, 0x090035, 0x090033, 0x09002F, 0x0A005A, 0x0A0052, 0x0A003A, 0x0A0039,
    0x0A0030, 0x0B0048, 0x0B0039, 0x0B0029, 0x0B0017, 0x0C001B, 0x0D003E, 0x0C0009,
    0x0A0056, 0x09002A, 0x090028, 0x090025, 0x0A0046, 0x0A0040, 0x0A0034, 0x0A002B,
    0x0B0046, 0x0B0037, 0x0B002A, 0x0B0019, 0x0C001D, 0x0C0012, 0x0C000B, 0x0D000B,
    0x0B0076, 0x0A0044, 0x09001E, 0x0A0037, 0x0A0032, 0x0A002E, 0x0B004A, 0x0B0041,
    0x0B0031, 0x0B0027, 0x0B0018, 0x0B0010, 0x0C0016, 0x0C000D, 0x0D000E, 0x0D0007,
    0x0B005B, 0x0A002C, 0x0A0027, 0x0A0026, 0x0A0022, 0x0B003F, 0x0B0034, 0x0B002D,
    0x0B001F, 0x0C0034, 0x0C001C, 0x0C0013, 0x0C000E, 0x0C0008, 0x0D0009, 0x0D0003,
    0x0C007B, 0x0B003C, 0x0B003A, 0x0B0035, 0x0B002F, 0x0B002B, 0x0B0020, 0x0B0016,
    0x0C0025, 0x0C0018, 0x0C0011, 0x0C000C, 0x0D000F, 0x0D000A, 0x0C0002, 0x0D0001,
    0x0C0047, 0x0B0025, 0x0B0022, 0x0B001E, 0x0B001C, 0x0B0014, 0x0B0011, 0x0C001A,
    0x0C0015, 0x0C0010, 0x0C000A, 0x0C0006, 0x0D0008, 0x0D0006, 0x0D0002, 0x0D0000,
    // table 16 (16x16)
    0x010001, 0x040005, 0x06000E, 0x08002C, 0x09004A, 0x09003F, 0x0A006E, 0x0A005D,
    0x0B00AC, 0x0B0095, 0x0B008A, 0x0C00F2, 0x0C00E1, 0x0C00C3, 0x0D0178, 0x090011,
    0x030003, 0x040004, 0x06000C, 0x070014, 0x080023, 0x09003E, 0x090035, 0x09002F,
    0x0A0053, 0x0A004B, 0x0A0044, 0x0B0077, 0x0C00C9, 0x0B006B, 0x0C00CF, 0x080009,
    0x06000F, 0x06000D, 0x070017, 0x080026, 0x090043, 0x09003A, 0x0A0067, 0x0A005A,
    0x0B00A1, 0x0A0048, 0x0B007F, 0x0B0075, 0x0B006E, 0x0C00D1, 0x0C00CE, 0x090010,
    0x08002D, 0x070015, 0x080027, 0x090045, 0x090040, 0x0A0072, 0x0A0063, 0x0A0057,
    0x0B009E, 0x0B008C, 0x0C00FC, 0x0C00D4, 0x0C00C7, 0x0D0183, 0x0D016D, 0x0A001A,
    0x09004B, 0x080024, 0x090044, 0x090041, 0x0A0073, 0x0A0065, 0x0B00B3, 0x0B00A4,
    0x0B009B, 0x0C0108, 0x0C00F6, 0x0C00E2, 0x0D018B, 0x0D017E, 0x0D016A, 0x090009,
    0x090042, 0x08001E, 0x09003B, 0x090038, 0x0A0066, 0x0B00B9, 0x0B00AD, 0x0C0109,
    0x0B008E, 0x0C00FD, 0x0C00E8, 0x0D0190, 0x0D0184, 0x0D017A, 0x0E01BD, 0x0A0010,
    0x0A006F, 0x090036, 0x090034, 0x0A0064, 0x0B00B8, 0x0B00B2, 0x0B00A0, 0x0B0085,
    0x0C0101, 0x0C00F4, 0x0C00E4, 0x0C00D9, 0x0D0181, 0x0D016E, 0x0E02CB, 0x0A000A,
    0x0A0062, 0x090030, 0x0A005B, 0x0A0058, 0x0B00A5, 0x0B009D, 0x0B0094, 0x0C0105,
    0x0C00F8, 0x0D0197, 0x0D018D, 0x0D0174, 0x0D017C, 0x0F0379, 0x0F0374, 0x0A0008,
    0x0A0055, 0x0A0054, 0x0A0051, 0x0B009F, 0x0B009C, 0x0B008F, 0x0C0104, 0x0C00F9,
    0x0D01AB, 0x0D0191, 0x0D0188, 0x0D017F, 0x0E02D7, 0x0E02C9, 0x0E02C4, 0x0A0007,
    0x0B009A, 0x0A004C, 0x0A0049, 0x0B008D, 0x0B0083, 0x0C0100, 0x0C00F5, 0x0D01AA,
    0x0D0196, 0x0D018A, 0x0D0180, 0x0E02DF, 0x0D0167, 0x0E02C6, 0x0D0160, 0x0B000B,
    0x0B008B, 0x0B0081, 0x0A0043, 0x0B007D, 0x0C00F7, 0x0C00E9, 0x0C00E5, 0x0C00DB,
    0x0D0189, 0x0E02E7, 0x0E02E1, 0x0E02D0, 0x0F0375, 0x0F0372, 0x0E01B7, 0x0A0004,
    0x0C00F3, 0x0B0078, 0x0B0076, 0x0B0073, 0x0C00E3, 0x0C00DF, 0x0D018C, 0x0E02EA,
    0x0E02E6, 0x0E02E0, 0x0E02D1, 0x0E02C8, 0x0E02C2, 0x0D00DF, 0x0E01B4, 0x0B0006,
    0x0C00CA, 0x0C00E0, 0x0C00DE, 0x0C00DA, 0x0C00D8, 0x0D0185, 0x0D0182, 0x0D017D,
    0x0D016C, 0x0F0378, 0x0E01BB, 0x0E02C3, 0x0E01B8, 0x0E01B5, 0x1006C0, 0x0B0004,
    0x0E02EB, 0x0C00D3, 0x0C00D2, 0x0C00D0, 0x0D0172, 0x0D017B, 0x0E02DE, 0x0E02D3,
    0x0E02CA, 0x1006C7, 0x0F0373, 0x0F036D, 0x0F036C, 0x110D83, 0x0F0361, 0x0B0002,
    0x0D0179, 0x0D0171, 0x0B0066, 0x0C00BB, 0x0E02D6, 0x0E02D2, 0x0D0166, 0x0E02C7,
    0x0E02C5, 0x0F0362, 0x1006C6, 0x0F0367, 0x110D82, 0x0F0366, 0x0E01B2, 0x0B0000,
    0x09000C, 0x08000A, 0x080007, 0x09000B, 0x09000A, 0x0A0011, 0x0A000B, 0x0A0009,
    0x0B000D, 0x0B000C, 0x0B000A, 0x0B0007, 0x0B0005, 0x0B0003, 0x0B0001, 0x080003,
    // table 24 (16x16)
    0x04000F, 0x04000D, 0x06002E, 0x070050, 0x080092, 0x090106, 0x0900F8, 0x0A01B2,
    0x0A01AA, 0x0B029D, 0x0B028D, 0x0B0289, 0x0B026D, 0x0B0205, 0x0C0408, 0x090058,
    0x04000E, 0x04000C, 0x050015, 0x060026, 0x070047, 0x080082, 0x08007A, 0x0900D8,
    0x0900D1, 0x0900C6, 0x0A0147, 0x0A0159, 0x0A013F, 0x0A0129, 0x0A0117, 0x08002A,
    0x06002F, 0x050016, 0x060029, 0x07004A, 0x070044, 0x080080, 0x080078, 0x0900DD,
    0x0900CF, 0x0900C2, 0x0900B6, 0x0A0154, 0x0A013B, 0x0A0127, 0x0B021D, 0x070012,
    0x070051, 0x060027, 0x07004B, 0x070046, 0x080086, 0x08007D, 0x080074, 0x0900DC,
    0x0900CC, 0x0900BE, 0x0900B2, 0x0A0145, 0x0A0137, 0x0A0125, 0x0A010F, 0x070010,
    0x080093, 0x070048, 0x070045, 0x080087, 0x08007F, 0x080076, 0x080070, 0x0900D2,
    0x0900C8, 0x0900BC, 0x0A0160, 0x0A0143, 0x0A0132, 0x0A011D, 0x0B021C, 0x07000E,
    0x090107, 0x070042, 0x080081, 0x08007E, 0x080077, 0x080072, 0x0900D6, 0x0900CA,
    0x0900C0, 0x0900B4, 0x0A0155, 0x0A013D, 0x0A012D, 0x0A0119, 0x0A0106, 0x07000C,
    0x0900F9, 0x08007B, 0x080079, 0x080075, 0x080071, 0x0900D7, 0x0900CE, 0x0900C3,
    0x0900B9, 0x0A015B, 0x0A014A, 0x0A0134, 0x0A0123, 0x0A0110, 0x0B0208, 0x07000A,
    0x0A01B3, 0x080073, 0x08006F, 0x08006D, 0x0900D3, 0x0900CB, 0x0900C4, 0x0900BB,
    0x0A0161, 0x0A014C, 0x0A0139, 0x0A012A, 0x0A011B, 0x0B0213, 0x0B017D, 0x080011,
    0x0A01AB, 0x0900D4, 0x0900D0, 0x0900CD, 0x0900C9, 0x0900C1, 0x0900BA, 0x0900B1,
    0x0900A9, 0x0A0140, 0x0A012F, 0x0A011E, 0x0A010C, 0x0B0202, 0x0B0179, 0x080010,
    0x0A014F, 0x0900C7, 0x0900C5, 0x0900BF, 0x0900BD, 0x0900B5, 0x0900AE, 0x0A014D,
    0x0A0141, 0x0A0131, 0x0A0121, 0x0A0113, 0x0B0209, 0x0B017B, 0x0B0173, 0x08000B,
    0x0B029C, 0x0900B8, 0x0900B7, 0x0900B3, 0x0900AF, 0x0A0158, 0x0A014B, 0x0A013A,
    0x0A0130, 0x0A0122, 0x0A0115, 0x0B0212, 0x0B017F, 0x0B0175, 0x0B016E, 0x08000A,
    0x0B028C, 0x0A015A, 0x0900AB, 0x0900A8, 0x0900A4, 0x0A013E, 0x0A0135, 0x0A012B,
    0x0A011F, 0x0A0114, 0x0A0107, 0x0B0201, 0x0B0177, 0x0B0170, 0x0B016A, 0x080006,
    0x0B0288, 0x0A0142, 0x0A013C, 0x0A0138, 0x0A0133, 0x0A012E, 0x0A0124, 0x0A011C,
    0x0A010D, 0x0A0105, 0x0B0200, 0x0B0178, 0x0B0172, 0x0B016C, 0x0B0167, 0x080004,
    0x0B026C, 0x0A012C, 0x0A0128, 0x0A0126, 0x0A0120, 0x0A011A, 0x0A0111, 0x0A010A,
    0x0B0203, 0x0B017C, 0x0B0176, 0x0B0171, 0x0B016D, 0x0B0169, 0x0B0165, 0x080002,
    0x0C0409, 0x0A0118, 0x0A0116, 0x0A0112, 0x0A010B, 0x0A0108, 0x0A0103, 0x0B017E,
    0x0B017A, 0x0B0174, 0x0B016F, 0x0B016B, 0x0B0168, 0x0B0166, 0x0B0164, 0x080000,
    0x08002B, 0x070014, 0x070013, 0x070011, 0x07000F, 0x07000D, 0x07000B, 0x070009,
    0x070007, 0x070006, 0x070004, 0x080007, 0x080005, 0x080003, 0x080001, 0x040003,
};

// {first code in mpaHuffCodeList, size, linbits, kind, root width}; kind 0 all zero, 1 one
// level, 2 several levels, 3 several levels with linbits escapes, 4/5 count1 tables A/B.
const MpaHuffDesc mpaHuffDesc[34] = {
    {0, 0, 0, 0, 0},       {0, 2, 0, 1, 3},       {4, 3, 0, 1, 6},       {13, 3, 0, 1, 6},
    {0, 0, 0, 0, 0},       {22, 4, 0, 1, 8},      {38, 4, 0, 1, 7},      {54, 6, 0, 2, 6},
    {90, 6, 0, 2, 8},      {126, 6, 0, 2, 6},     {162, 8, 0, 2, 8},     {226, 8, 0, 2, 8},
    {290, 8, 0, 2, 7},     {354, 16, 0, 2, 6},    {0, 0, 0, 0, 0},       {610, 16, 0, 2, 8},
    {866, 16, 1, 3, 8},    {866, 16, 2, 3, 8},    {866, 16, 3, 3, 8},    {866, 16, 4, 3, 8},
    {866, 16, 6, 3, 8},    {866, 16, 8, 3, 8},    {866, 16, 10, 3, 8},   {866, 16, 13, 3, 8},
    {1122, 16, 4, 3, 9},   {1122, 16, 5, 3, 9},   {1122, 16, 6, 3, 9},   {1122, 16, 7, 3, 9},
    {1122, 16, 8, 3, 9},   {1122, 16, 9, 3, 9},   {1122, 16, 11, 3, 9},  {1122, 16, 13, 3, 9},
    {0, 0, 0, 4, 6},       {0, 0, 0, 5, 4},
};

// {length, code} for each group of four values that are 0 or 1 in magnitude; the index carries the
// first value in its top bit. Index 5 (0101, second and fourth value nonzero) is the 6-bit code
// 000101. The sixteen codes are prefix-free and complete: their shares of the 6-bit space, 32 + 4
// x 4 + 5 x 2 + 6, add up to 64.
const uint8_t mpaCount1ACodes[16][2] = {
    {1, 1}, {4, 5}, {4, 4}, {5, 5}, {4, 6}, {6, 5}, {5, 4}, {6, 4},
    {4, 7}, {5, 3}, {5, 6}, {6, 0}, {5, 7}, {6, 2}, {6, 3}, {6, 1},
};

// Scale-factor band starts [ID][sampling-rate index].
const int16_t mpaL3LongBands[2][3][23] = {
    {
        {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
        {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
        {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    },
    {
        {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
        {0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
        {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
    },
};
// Starts within one short window, which has 576 / 3 = 192 lines; the three windows of a granule
// share the row. The 14th entry is the end of the last band, so band b always spans row[b] to
// row[b + 1].
const int16_t mpaL3ShortBands[2][3][14] = {
    {
        {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192},
        {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192},
        {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    },
    {
        {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192},
        {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192},
        {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192},
    },
};

// Extra scale-factor amounts per long band, which a Layer III stream switches on with its preflag
// bit. The largest is 3, which is why mpaTab.scalefac has four rows for them. The last 0 belongs
// to band 21, which has no transmitted scale factor.
const int8_t mpaL3Pretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

// slen1, slen2 of MPEG-1 scalefac_compress.
const int8_t mpaL3Slen[2][16] = {
    {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
    {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3},
};

// MPEG-2 scale factors per partition [variant][long, short, mixed][partition]; variants 3-5 are
// the right channel of intensity-stereo frames.
const int8_t mpaL3LsfPartitions[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}},
    {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},
    {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

// Layer II allocation tables: four groups {subbands, field bits, class per field value}.
// Classes: 0 none, 1 3 levels, 2 5, 3 7, 4 9, 5..17 2^(class-1) - 1 levels.
#define MPA_CL_A {0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}
// The allocation field read from the stream indexes the list directly, so a list needs 2^bits
// entries: 16 for a 4-bit field. Here value 14 gives class 14 (8191 levels) and value 15 jumps to
// class 17 (65535 levels).
#define MPA_CL_B {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17}
// Eight entries for a 3-bit field. The last value again jumps to the finest class, from 31 levels
// at value 6 to 65535 at value 7.
#define MPA_CL_C {0, 1, 2, 3, 4, 5, 6, 17}
// Four entries for a 2-bit field: nothing, 3 levels, 5 levels or 65535 levels.
#define MPA_CL_D {0, 1, 2, 17}
// Class 3 (7 levels) is left out, so from value 3 on the class is one more than the value: value 3
// means 9 levels, value 15 class 16 with 32767 levels.
#define MPA_CL_E {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}
// The first eight entries of the list above, for a 3-bit field; keep the two in step.
#define MPA_CL_F {0, 1, 2, 4, 5, 6, 7, 8}
// The groups cover the subbands from the lowest up, and their counts add up to the table's limit:
// 27, 30, 8, 12 and 30. A group of 0 subbands is only a filler that keeps four groups per table.
// mpaL2TableChoice picks among tables 0 to 3; table 4 is the one for the lower sampling
// frequencies.
const MpaL2Group mpaL2Tables[5][4] = {
    {{3, 4, MPA_CL_A}, {8, 4, MPA_CL_B}, {12, 3, MPA_CL_C}, {4, 2, MPA_CL_D}},
    {{3, 4, MPA_CL_A}, {8, 4, MPA_CL_B}, {12, 3, MPA_CL_C}, {7, 2, MPA_CL_D}},
    {{2, 4, MPA_CL_E}, {0, 4, {0}}, {6, 3, MPA_CL_F}, {0, 2, {0}}},
    {{2, 4, MPA_CL_E}, {0, 4, {0}}, {10, 3, MPA_CL_F}, {0, 2, {0}}},
    {{4, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}, {0, 4, {0}},
     {7, 3, MPA_CL_F}, {19, 2, {0, 1, 2, 4}}},
};
#undef MPA_CL_A
#undef MPA_CL_B
#undef MPA_CL_C
#undef MPA_CL_D
#undef MPA_CL_E
#undef MPA_CL_F

// MPEG-1 Layer II table by [two channels, one channel][sampling-rate index][bitrate index];
// -1 where the standard allows no such stream.
const int8_t mpaL2TableChoice[2][3][16] = {
    {
        {-1, -1, -1, -1, 2, -1, 2, 0, 0, 0, 1, 1, 1, 1, 1, -1},
        {-1, -1, -1, -1, 2, -1, 2, 0, 0, 0, 0, 0, 0, 0, 0, -1},
        {-1, -1, -1, -1, 3, -1, 3, 0, 0, 0, 1, 1, 1, 1, 1, -1},
    },
    {
        {-1, 2, 2, 0, 0, 0, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1},
        {-1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1},
        {-1, 3, 3, 0, 0, 0, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1},
    },
};

// Bits one class spends on three samples.
const int8_t mpaL2ClassBits[18] = {0, 5, 7, 9, 10, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45, 48};

// First shared subband by [mode][mode extension] (32: none).
const int8_t mpaJointBound[4][4] = {
    {32, 32, 32, 32}, {4, 8, 12, 16}, {32, 32, 32, 32}, {32, 32, 32, 32},
};

// ---- derived tables -----------------------------------------------------------------------
MpaDerived mpaTab;

static const double kPi = 3.14159265358979323846;

// Turns the standard's 512 window values into taps that apply straight to the 32 DCT values kept
// per block, so the 64-value vector of the standard is never built. The taps are then laid out in
// the order in which mpaWindowParts walks them.
static void mpaInitSynthTables()
{
    // Output j = sum over k of up[k][j] x ring[16 + j + 64k] + down[k][j] x ring[48 - j + 64k].
    float up[8][32], down[8][32];
    // One k covers 64 ring values, which are two blocks of 32, and each output takes one tap from
    // each of the two. Eight steps of k therefore make the 16 taps of an output.
    for (int k = 0; k < 8; k++) {
        for (int j = 0; j < 32; j++) {
            double a, b;
            // Value i of the standard's vector is a cosine sum at (16 + i), and cos(pi m - x) =
            // -cos(x) for odd m folds it onto the 32 DCT values, which is where the minus signs
            // come from. For j = 5, k = 0 the ascending tap is D[5] = -1 on ring[21]; the
            // descending one is -D[37] = 45 on ring[43], value 11 of the neighbouring block.
            if (j < 16) {
                a = mpaSynthWindowD[j + 64 * k];
                b = -mpaSynthWindowD[j + 32 + 64 * k];
            } else if (j == 16) {
                // Here vector entry 16 is a sum of cosines at odd multiples of pi / 2, so it is 0
                // and one of the two products drops out. Both taps would also read the same ring
                // value, 32 + 64k, so the whole weight goes into the ascending one.
                a = -mpaSynthWindowD[48 + 64 * k];
                b = 0;
            } else {
                // Past the middle the two blocks trade places: the ascending position 16 + j now
                // lies in the second block, and so takes the window value 32 further on, while the
                // descending one falls in the first.
                a = -mpaSynthWindowD[j + 32 + 64 * k];
                b = -mpaSynthWindowD[j + 64 * k];
            }
            // The window values are whole multiples of 2^-16 and below 2^24 in size, so the
            // division and the conversion to float lose nothing.
            up[k][j] = float(a / 65536.0);
            down[k][j] = float(b / 65536.0);
        }
    }
    // Groups of eight positions, with the eight ascending taps first and the eight descending ones
    // after them, let the window load each ring value once and multiply it by both.
    for (int g = 0; g < 4; g++)
        for (int k = 0; k < 8; k++)
            for (int l = 0; l < 8; l++) {
                // Position i is ring value 16 + i + 64k. It serves output i, and also output 32 -
                // i, since 48 - (32 - i) = 16 + i. For g = 1, l = 3 the position is 11, and its
                // taps are up[k][11] and down[k][21].
                int i = 8 * g + l;
                mpaTab.synthTaps[g][k][l] = up[k][i];
                mpaTab.synthTaps[g][k][8 + l] = i ? down[k][32 - i] : 0.0f;   // no output 32
            }
    // The descending tap of output 0 reads ring[48 + 64k], position 32, which lies past the four
    // groups. It is kept apart, and mpaWindowParts adds it as a sum of its own.
    for (int k = 0; k < 8; k++) mpaTab.synthTapEnd[k] = down[k][0];
    // Weights for the differences at each halving of the 32-point DCT; level 0 has n = 32 and 16
    // weights, level 4 has n = 2 and the single weight 1 / (2 cos(pi / 4)) = 0.7071. The angle
    // stays below pi / 2 because 2i + 1 < n, so the divisor is never 0; the largest weight is
    // about 10.19.
    for (int level = 0, n = 32; level < 5; level++, n /= 2)
        for (int i = 0; i < n / 2; i++)
            mpaTab.dct[level][i] = float(1.0 / (2.0 * cos((2 * i + 1) * kPi / (2.0 * n))));
}

static void mpaInitLayer12Tables()
{
    // Three steps halve the value: index 0 is 2.0, index 3 is 1.0 and index 6 is 0.5. The field
    // has 6 bits, so index 63, which the standard does not use, gets an entry too (2^-20) and any
    // field value stays inside the table.
    for (int i = 0; i < 64; i++) mpaTab.l12Scale[i] = float(pow(2.0, 1.0 - i / 3.0));
    // Levels by class, in the numbering of the Layer II allocation lists. Class 0 transmits
    // nothing; its 1 keeps the division below defined.
    static const int levels[18] = {1, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095,
                                   8191, 16383, 32767, 65535};
    // The full range of 65536 output units divided by the number of levels. With 3 levels a step
    // is 21845.33, so the sample values -1, 0 and 1 become about -21845, 0 and 21845.
    for (int c = 0; c < 18; c++) mpaTab.l2ClassFactor[c] = float(32768.0 * 2.0 / levels[c]);
    // A grouped code holds three samples as digits in base 3, 5 or 9, the first sample lowest.
    // They need 27, 125 and 729 codes, hence 5, 7 and 10 bits. The loop goes on to the full
    // 2^bits, and the remainder keeps the digits of the surplus codes in range as well.
    for (int c = 0; c < 1024; c++) {
        for (int j = 0, p3 = 1, p5 = 1, p9 = 1; j < 3; j++, p3 *= 3, p5 *= 5, p9 *= 9) {
            // Subtracting the middle digit centres the samples on 0. Code 14 in base 3 has the
            // digits 2, 1, 1, lowest first, and gives 1, 0, 0. The bound on c matches the table's
            // 5-bit index; without it the write would run past the end.
            if (c < 32) mpaTab.group3[c][j] = int8_t((c / p3) % 3 - 1);
            if (c < 128) mpaTab.group5[c][j] = int8_t((c / p5) % 5 - 2);
            mpaTab.group9[c][j] = int8_t((c / p9) % 9 - 4);
        }
    }
}

// cos theta four times, then sin theta four times.
static void mpaTurnFactors(float* cs, double theta)
{
    // The target needs room for eight floats. One angle fills all four lanes, so a vector of four
    // independent values can be turned by it in one multiplication.
    for (int j = 0; j < 4; j++) {
        cs[j] = float(cos(theta));
        cs[4 + j] = float(sin(theta));
    }
}

// Fills the Layer III tables: gains and powers for dequantizing, IMDCT windows and rotation
// factors, alias reduction, and the intensity stereo ratios. Nothing here reads another derived
// table.
static void mpaInitLayer3Tables()
{
    // Four steps double the gain: 210 gives 32768, the scale of 16-bit output, and 214 gives
    // 65536. Indices are shifted by 2 so that an 8-bit global gain can still be lowered by 2, a
    // factor of 2^-0.5, without leaving the table.
    for (int g = -2; g < 256; g++) mpaTab.gain[g + 2] = float(32768.0 * pow(2.0, (g - 210) / 4.0));
    // ss is the scale-factor step (0: half powers of two, 1: whole ones), p the pretab amount and
    // s the factor itself. For ss = 1, p = 2, s = 3 the exponent is -2 x 5 / 2 = -5, so 1/32.
    // Dividing by 2.0 rather than 2 keeps the half steps when ss is 0.
    for (int ss = 0; ss < 2; ss++)
        for (int p = 0; p < 4; p++)
            for (int s = 0; s < 32; s++)
                mpaTab.scalefac[ss][p][s] = float(pow(2.0, -(1 + ss) * (s + p) / 2.0));
    // One unit of subblock gain is a factor of 1/4, the same as eight steps of the gain table; the
    // field has 3 bits, hence eight entries.
    for (int k = 0; k < 8; k++) mpaTab.subblock[k] = float(pow(2.0, -2.0 * k));
    // Signed x^(4/3) for the small values, stored at x + 32: -8 gives -16 at index 24. The sign is
    // put on separately because pow of a negative base with a fractional exponent is not a number.
    for (int x = -32; x < 32; x++)
        mpaTab.pow43[x + 32] = float((x < 0 ? -1 : 1) * pow(fabs(double(x)), 4.0 / 3.0));

    // The first index is the block type: 0 normal, 1 start, 2 short, 3 stop. Each window's rise
    // has to match the fall of the block before it, or the overlapped halves no longer cancel
    // their aliasing.
    for (int i = 0; i < 36; i++) {
        double longWin = sin(kPi / 36 * (i + 0.5));
        // The normal window is a half sine over 36 values, sampled at half steps so that it is
        // symmetric: value i equals value 35 - i.
        mpaTab.imdctWindow[0][i] = float(longWin);
        // The start window rises like a long block, holds 1.0 for values 18 to 23, falls along a
        // short window's slope for 24 to 29 and ends in six zeros. Value 29 is sin(11.5 pi / 12),
        // about 0.13.
        mpaTab.imdctWindow[1][i] = float(i < 18 ? longWin : i < 24 ? 1.0
                                         : i < 30 ? sin(kPi / 12 * (i - 18 + 0.5)) : 0.0);
        // The stop window is the start window mirrored: six zeros, a short rise over values 6 to
        // 11, six ones, then the long fall. Its value i equals value 35 - i of type 1.
        mpaTab.imdctWindow[3][i] = float(i < 6 ? 0.0 : i < 12 ? sin(kPi / 12 * (i - 6 + 0.5))
                                         : i < 18 ? 1.0 : longWin);
        // A short block has three windows of 12 values, all of the same shape, so one copy is
        // enough and the other 24 entries are 0.
        mpaTab.imdctWindow[2][i] = float(i < 12 ? sin(kPi / 12 * (i + 0.5)) : 0.0);
    }
    // Angles for an 18-point DCT-IV done through a complex transform of half the size: values are
    // turned by pi (4k + 1) / (4 x 18) before it and by pi k / 18 after it, for k = 0 to 8.
    for (int k = 0; k < 9; k++) {
        mpaTurnFactors(mpaTab.dct4Pre18[k], kPi * (4 * k + 1) / 72);
        mpaTurnFactors(mpaTab.dct4Post18[k], kPi * k / 18);
    }
    // The same pair of rotations for the 6-point transform of the short blocks: 4 x 6 = 24 in the
    // first angle, 6 in the second, and three complex values.
    for (int k = 0; k < 3; k++) {
        mpaTurnFactors(mpaTab.dct4Pre6[k], kPi * (4 * k + 1) / 24);
        mpaTurnFactors(mpaTab.dct4Post6[k], kPi * k / 6);
    }
    // A 9-point transform split 3 x 3 needs rotations by the products of the two indices, 1 x 1, 1
    // x 2 and 2 x 2, in units of 2 pi / 9: 40, 80 and 160 degrees.
    static const int dft9Steps[3] = {1, 2, 4};
    for (int j = 0; j < 3; j++) mpaTurnFactors(mpaTab.dft9Twiddle[j], 2 * kPi * dft9Steps[j] / 9);
    // The standard's eight alias coefficients. Dividing by sqrt(1 + c^2) makes each cs and ca pair
    // a rotation, with cs^2 + ca^2 = 1, so the butterflies keep the energy. For -0.6 the pair is
    // about 0.8575 and -0.5145.
    static const double ci[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    for (int i = 0; i < 8; i++) {
        mpaTab.aliasCs[i] = float(1.0 / sqrt(1.0 + ci[i] * ci[i]));
        mpaTab.aliasCa[i] = float(ci[i] / sqrt(1.0 + ci[i] * ci[i]));
    }
    // The standard's ratio is tan(p pi / 12), with the shares r / (1 + r) left and 1 / (1 + r)
    // right. Written with sine and cosine it needs no tangent at p = 6, where that would blow up
    // and the left share is 1. At p = 3 each side gets 0.5. Position 7 means no intensity stereo,
    // so it has no row.
    for (int p = 0; p < 7; p++) {
        double s = sin(p * kPi / 12), c = cos(p * kPi / 12);
        mpaTab.isRatio[p][0] = float(s / (s + c));
        mpaTab.isRatio[p][1] = float(c / (s + c));
    }
    // At the lower sampling frequencies one side keeps its full level and the other is attenuated:
    // the left for odd positions, the right for even ones. With sc = 1, position 3 gives the left
    // 2^(-0.5 x 2) = 0.5 and the right 1; position 0 leaves both at 1.
    for (int sc = 0; sc < 2; sc++) {
        double i0 = pow(2.0, sc == 0 ? -0.25 : -0.5);
        for (int p = 0; p < 32; p++) {
            mpaTab.isRatioLsf[sc][p][0] = float((p & 1) ? pow(i0, (p + 1) / 2) : 1.0);
            mpaTab.isRatioLsf[sc][p][1] = float((p & 1) ? 1.0 : pow(i0, p / 2));
        }
    }
}

// Builds one level of a lookup table for the codes that share `prefix` (prefixBits long);
// returns the words used, or -1 when the pool is too small.
static int mpaHuffLevel(uint32_t* pool, int poolSize, const uint32_t* codes, int count, int size,
                        uint32_t prefix, int prefixBits, int width)
{
    // A level is one word holding its width, then 2^width entries. The top byte of an entry tells
    // its kind: nonzero is a leaf with the bits to consume there, y in bits 16 to 23 and x in bits
    // 8 to 15; zero is a link holding the distance to a sublevel.
    int used = 1 + (1 << width);
    // Checked before anything is written, so a level never runs past the pool.
    if (used > poolSize) return -1;
    pool[0] = uint32_t(width);
    // Bit patterns that no code claims act as leaves of full width with x = y = 0. A plain 0 would
    // read as a link of distance 0, and a decoder following it would stay on the same level for
    // ever.
    for (int e = 0; e < (1 << width); e++) pool[1 + e] = uint32_t(width) << 24;   // unused: zeros
    for (int i = 0; i < count; i++) {
        int len = int(codes[i] >> 16);
        // Only 16 bits are kept for the code although lengths reach 19; that works because the
        // bits above them are zeros in the longer codes.
        uint32_t code = codes[i] & 0xFFFF;
        // Codes that end at or before the prefix were already placed in a level above. Testing the
        // length first also keeps the shift from going negative.
        if (len <= prefixBits || (code >> (len - prefixBits)) != prefix) continue;
        int rest = len - prefixBits;
        uint32_t restCode = code & ((1u << rest) - 1);
        // A code shorter than the level leaves its last index bits free, so its leaf is repeated
        // for every value of them. In table 1, with a 3-bit root, the code 1 fills entries 4 to 7
        // and the code 01 fills entries 2 and 3. The leaf stores rest, not the full length, since
        // the levels above have consumed their own bits.
        if (rest <= width) {
            uint32_t leaf = (uint32_t(rest) << 24) | (uint32_t(i % size) << 16) | (uint32_t(i / size) << 8);
            int first = int(restCode << (width - rest));
            for (int e = 0; e < (1 << (width - rest)); e++) pool[1 + first + e] = leaf;
        }
    }
    // Codes longer than this level continue in sublevels, one per distinct next-width prefix.
    for (int e = 0; e < (1 << width); e++) {
        // The bits read up to the end of this level when entry e is reached; they are the prefix
        // of the sublevel.
        uint32_t sub = (prefix << width) | uint32_t(e);
        int deepest = 0;
        for (int i = 0; i < count; i++) {
            int len = int(codes[i] >> 16);
            // Finds the longest remainder among the codes that go on through this entry, which
            // sets how wide the sublevel has to be.
            if (len > prefixBits + width && ((codes[i] & 0xFFFF) >> (len - prefixBits - width)) == sub)
                deepest = len - prefixBits - width > deepest ? len - prefixBits - width : deepest;
        }
        // No longer code passes through here, so the entry keeps its leaf or its filler.
        if (!deepest) continue;
        // Capped at 8 bits to limit the pool use; what is longer goes down another level. Table 13
        // has a 6-bit root and 19-bit codes, so its all-zero path runs through levels of 6, 8 and
        // 5 bits.
        int w = deepest < 8 ? deepest : 8;
        // The sublevel, with everything below it, is written directly behind what this level has
        // used so far, and gets only the rest of the pool.
        int n = mpaHuffLevel(pool + used, poolSize - used, codes, count, size, sub, prefixBits + width, w);
        // The pool is left partly written in this case, so the caller has to discard the table.
        if (n < 0) return -1;
        // The distance counts from the start of this level, not of the pool, so a finished table
        // works wherever it lies. It has to stay below 2^24, or its top byte would make the link
        // look like a leaf.
        pool[1 + e] = uint32_t(used);
        used += n;
    }
    return used;
}

// Builds the whole tree from the empty prefix. The root lands at pool[0], and the result is the
// number of words taken, where the next table can start, or -1 as in mpaHuffLevel.
int mpaHuffBuild(uint32_t* pool, int poolSize, const uint32_t* codes, int count, int size, int rootWidth)
{
    return mpaHuffLevel(pool, poolSize, codes, count, size, 0, 0, rootWidth);
}

// The pair that the next MPA_HUFF_PAIR_BITS bits start with, walked through the levels as the
// decoder does; bits 0 when the code and its signs do not fit or x or y is an escape.
static uint16_t mpaHuffPairAt(const uint32_t* root, uint32_t window, int escapes)
{
    // The window is exactly this many bits, with the next bit of the stream at the top; all the
    // shifts below count down from it.
    const int width = MPA_HUFF_PAIR_BITS;
    const uint32_t* level = root;
    int used = 0;
    uint32_t e;
    for (;;) {
        int w = int(level[0] & 0xFF);
        // A level can only be indexed with all of its bits. When the window runs out the pair is
        // given up, even if the code itself might have been short enough, and the 0 says so.
        if (used + w > width) return 0;
        e = level[1 + ((window >> (width - used - w)) & ((1u << w) - 1))];
        // A leaf may consume fewer bits than the level's width, so its own count is added instead
        // of w.
        if (e >> 24) {
            used += int(e >> 24);
            break;
        }
        // A link consumes the full width of the level, and its distance is relative to the level
        // it was found in.
        used += w;
        level += e;
    }
    int x = int((e >> 8) & 0xFF), y = int((e >> 16) & 0xFF);
    // In the tables with linbits a 15 is followed by extra bits that this table does not hold.
    // Elsewhere 15 is an ordinary value and may stay.
    if (escapes && (x == 15 || y == 15)) return 0;
    // One sign bit follows for each nonzero value, and these have to lie within the window too.
    if (used + (x != 0) + (y != 0) > width) return 0;
    // The increment sits behind the test of x, so a zero value takes no sign bit. The sign of x
    // comes before that of y: in table 1 the bits 011 are the code 01 for (1, 0) and a sign,
    // giving (-1, 0) and 3 bits.
    if (x && ((window >> (width - 1 - used++)) & 1)) x = -x;
    if (y && ((window >> (width - 1 - used++)) & 1)) y = -y;
    return mpaHuffPairPack(x, y, used);
}

// Tabulates mpaHuffPairAt for every window, so that short pairs take a single lookup. It reads
// huffStart and huffLookup and has to run after both are complete.
static void mpaInitHuffPairs()
{
    int tables = 0;
    for (int t = 0; t < 34; t++) {
        mpaTab.huffPairTable[t] = -1;
        // -1 stays for tables that have no lookup of their own kind: the empty ones, the two
        // count1 tables, and any whose build failed.
        if (mpaTab.huffStart[t] < 0 || mpaHuffDesc[t].kind < 1 || mpaHuffDesc[t].kind > 3) continue;
        // Tables built on the same lookup share one pair table. That holds although their linbits
        // differ, because mpaHuffPairAt only asks whether there are any, and all the tables that
        // share a lookup have some.
        for (int u = 0; u < t; u++)
            if (mpaTab.huffStart[u] == mpaTab.huffStart[t]) mpaTab.huffPairTable[t] = mpaTab.huffPairTable[u];
        // Once the fixed number of pair tables is used up, later lookups keep -1 and have no pair
        // table; lower table numbers are served first.
        if (mpaTab.huffPairTable[t] >= 0 || tables == MPA_HUFF_PAIR_TABLES) continue;
        const uint32_t* root = mpaTab.huffLookup + mpaTab.huffStart[t];
        for (uint32_t window = 0; window < (1u << MPA_HUFF_PAIR_BITS); window++)
            mpaTab.huffPairs[tables][window] = mpaHuffPairAt(root, window, mpaHuffDesc[t].linbits);
        mpaTab.huffPairTable[t] = int8_t(tables++);
    }
}

// Builds the big-value lookups one behind the other in the pool, then the pair tables from them,
// then the tables for the groups of four at the end of the spectrum.
static void mpaInitHuffTables()
{
    int used = 0;
    for (int t = 0; t < 34; t++) {
        const MpaHuffDesc& d = mpaHuffDesc[t];
        // Set before any of the exits below, so a table without a lookup can be told by its
        // negative start.
        mpaTab.huffStart[t] = -1;
        if (d.kind < 1 || d.kind > 3) continue;
        // Tables 17 to 23 use the codes of table 16 and differ only in linbits, so they point at
        // its lookup instead of taking pool space again. Table 16 comes earlier in the loop, so
        // its start is already known.
        if (t > 16 && t < 24 && d.codes == mpaHuffDesc[16].codes) { mpaTab.huffStart[t] = mpaTab.huffStart[16]; continue; }
        // The same for tables 25 to 31, which share the codes of table 24.
        if (t > 24 && d.codes == mpaHuffDesc[24].codes) { mpaTab.huffStart[t] = mpaTab.huffStart[24]; continue; }
        int n = mpaHuffBuild(mpaTab.huffLookup + used, MPA_HUFF_POOL - used, mpaHuffCodeList + d.codes,
                             d.size * d.size, d.size, d.rootWidth);
        if (n < 0) continue;   // cannot happen with the fixed pool size (checked by the tests)
        mpaTab.huffStart[t] = used;
        used += n;
    }
    // The pair tables are read out of the lookups, so this cannot move above the loop.
    mpaInitHuffPairs();
    // A starting value of 6 bits and no nonzero values; the complete code set then overwrites all
    // 64 entries.
    for (int e = 0; e < 64; e++) {
        mpaTab.count1A[e][0] = 6;
        mpaTab.count1A[e][1] = 0;
    }
    for (int v = 0; v < 16; v++) {
        int len = mpaCount1ACodes[v][0], code = mpaCount1ACodes[v][1];
        // The code moved to the top of a 6-bit index, with every value of the free bits below it
        // pointing to the same group. Index 1 has length 4 and code 0101: first is 20, and entries
        // 20 to 23 get it.
        int first = code << (6 - len);
        for (int e = 0; e < (1 << (6 - len)); e++) {
            mpaTab.count1A[first + e][0] = uint8_t(len);
            mpaTab.count1A[first + e][1] = uint8_t(v);
        }
    }
    // Ten bits are enough for any group: at most 6 bits of code and 4 signs in table A, 4 and 4 in
    // table B. The code is at the top, so bits >> 4 is the 6-bit index into count1A.
    for (int table = 0; table < 2; table++)
        for (int bits = 0; bits < 1024; bits++) {
            int len = table ? 4 : mpaTab.count1A[bits >> 4][0];
            // Table B has no code list: its four bits are the group inverted, so 1111 means four
            // zeros.
            int v = table ? (bits >> 6) ^ 15 : mpaTab.count1A[bits >> 4][1];
            int ones = 0, values[4];
            // Counts the nonzero values, each of which brings one sign bit; this is added to the
            // code length as the bits to consume.
            for (int k = 0; k < 4; k++) ones += (v >> k) & 1;
            int left = 10 - len;   // the sign bits follow the code
            for (int k = 0; k < 4; k++) {
                // Goes through the group from its first value, held in the top bit of v. left
                // moves down only for nonzero values, which keeps it on the sign bit of the
                // current one.
                int on = (v >> (3 - k)) & 1;
                left -= on;
                // 0 stays 0, and a set sign bit turns 1 into -1. In table B, bits 0101100000 give
                // v = 1010; the signs are at bits 5 and 4, so the values are -1, 0, 1, 0 and 6
                // bits are used.
                values[k] = on - 2 * ((bits >> left) & on);
            }
            // The last argument tells how far the nonzero values reach, rounded up to a pair: 0
            // for none, 2 when the last two are zero, otherwise 4.
            mpaTab.count1[table][bits] = mpaHuffQuadPack(values, len + ones, !v ? 0 : (v & 3) ? 4 : 2);
        }
    // Unpacks all 256 settings of bits 8 to 15 of a packed group in advance, through the same
    // function that reads a packed word, so both stay in agreement if the packing changes.
    for (uint32_t code = 0; code < 256; code++)
        for (int k = 0; k < 4; k++) mpaTab.count1Values[code][k] = int8_t(mpaHuffQuadValue(code << 8, k));
}

// To be called before any use of mpaTab. The builders do not read each other's results, so their
// order is free; the only fixed order is inside mpaInitHuffTables.
void mpaTablesInit()
{
    if (mpaTab.ready) return;
    mpaInitSynthTables();
    mpaInitLayer12Tables();
    mpaInitLayer3Tables();
    mpaInitHuffTables();
    // Set last, so the flag is never up while a table is still unfilled. It starts at 0 because
    // mpaTab has static storage.
    mpaTab.ready = 1;
}
