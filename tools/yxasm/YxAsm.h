// Assembler of the readable text form of YX bytecode into a ".YX" file ("YX02").
//
// One statement a line; ';' starts a comment. Text is taken as Shift-JIS bytes (the yxasm tool
// converts UTF-8 sources first). The form is described in README.md ("Tools", yxasm):
//   label NAME / block NAME       begin a block (with / without a label-table entry)
//   NAME:                         a jump target inside the block
//   mov d, a / not d, a / add d, a, b (sub mul div mod and or xor eq ne land gt ge op12)
//   jmp L / jnz a, L / jeq a, b, L (jne jgt jge) / callb BLOCK / call "file", "label" / ret
//   host CMD, args... / NAME args... (host commands by number or name) / hostw CMD, ARGC
//   end (host command 0 with r64 = 0) / resume (host command 0 with r64 = 4)
//   .word W, ... / .byte B, ...   raw data
// Operands: rN register, vN variable, [rN] / [vN] variable numbered by a register / variable,
// integers (decimal, 0x hex, negative), "text" (the number of that string), nil (reads 0).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

// False with "line N: message" in *error when the text does not assemble.
bool yxasmAssemble(const char* text, size_t size, std::vector<uint8_t>* image, std::string* error);

// Host-command number of a name of the command table (ASCII case ignored), or -1.
int yxasmHostCommand(const char* name);
