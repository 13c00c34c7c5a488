// The speakers of the text scene scripts: the characters whose mouths move with a voice.
#define ミナ "ミナ"
#define ソラ "ソラ"
