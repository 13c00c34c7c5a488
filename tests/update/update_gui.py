#!/usr/bin/env python3
"""Runs the real update.exe under Wine through its whole dialogue, once per case.

Each box's text is read from Wine's message-box trace (WINEDEBUG=+msgbox), so the check covers
the Shift-JIS bytes as the system shows them; boxes are answered with xdotool keys, and the folder
dialog is answered by clicking its tree and typing the folder's path components into it.
Usage: update_gui.py UPDATE_EXE WORK_FOLDER
"""
import os
import re
import shutil
import subprocess
import sys
import time

CAPTION = 'Marrowlight Update ver 1.01'
NO_INFO = ('インストール情報が取得できませんでした。\n'
           'OKを押して「Marrowlight」をインストールしたフォルダを選択して下さい。')
CANCELLED = 'アップデートを中断します。'
DONE = 'アップデートが完了しました。'
FAILED = 'コマンドを実行できませんでした。\nアップデートを中断します。'
NOT_FOUND = 'インストール先が見つかりません。\nアップデートを中断します。'
KEY = 'HKEY_CURRENT_USER\\Software\\TOLLWEN\\Marrowlight'
OLD, NEW = 1577836800, 1577836800 + 86400 * 30
WAIT = 30.0


def confirm(folder):
    return 'アップデートを実行します。\nアップデート先：' + folder + '\n'


def winpath(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def desktop_winpath(name):
    """Where the shell puts a folder of the Desktop: the user profile's Desktop folder."""
    out = subprocess.run(['wine', 'cmd', '/c', 'echo %USERPROFILE%'], stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return out.stdout.decode('ascii', 'replace').strip() + '\\Desktop\\' + name


def wine(*args, **kw):
    return subprocess.run(['wine', *args], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, **kw)


def xdo(*args):
    out = subprocess.run(['xdotool', *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
    return out.stdout.decode('utf-8', 'replace').split()


def set_value(work, value):
    """Sets (a str) or deletes (None) the install folder value through a .reg file."""
    lines = ['Windows Registry Editor Version 5.00', '', '[-' + KEY + ']', '']
    if value is not None:
        quoted = value.replace('\\', '\\\\').replace('"', '\\"')
        lines += ['[' + KEY + ']', '"path"="' + quoted + '"', '']
    reg = os.path.join(work, 'value.reg')
    with open(reg, 'wb') as f:
        f.write('\r\n'.join(lines).encode('utf-16'))
    wine('regedit', '/s', winpath(reg))


def write(path, text, mtime=NEW):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)
    os.utime(path, (mtime, mtime))


def read(path):
    try:
        with open(path, encoding='utf-8') as f:
            return f.read()
    except OSError:
        return None


def decode_trace(text):
    """Undoes the escapes of Wine's debug strings: \\n, \\\\, \\" and \\XXXX (hex code point)."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c != '\\':
            out.append(c)
            i += 1
            continue
        n = text[i + 1]
        if n in 'nrt':
            out.append({'n': '\n', 'r': '\r', 't': '\t'}[n])
            i += 2
        elif re.match(r'[0-9a-fA-F]{4}', text[i + 1:i + 5]):
            out.append(chr(int(text[i + 1:i + 5], 16)))
            i += 5
        else:
            out.append(n)
            i += 2
    return ''.join(out)


class Session:
    """One run of the program with its trace."""

    def __init__(self, exe, cwd, trace):
        env = dict(os.environ, WINEDEBUG='+msgbox')
        self.trace = trace
        self.log = open(trace, 'wb')
        self.proc = subprocess.Popen(['wine', exe], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=self.log)
        self.seen = 0

    def texts(self):
        with open(self.trace, 'rb') as f:
            data = f.read().decode('utf-8', 'replace')
        return [decode_trace(m) for m in re.findall(r'MSGBOX_OnInit L"((?:[^"\\]|\\.)*)"', data)]

    def windows(self):
        """The program's own visible windows (Wine marks them with its process id)."""
        return xdo('search', '--onlyvisible', '--pid', str(self.proc.pid))

    def boxes(self):
        return xdo('search', '--all', '--onlyvisible', '--pid', str(self.proc.pid),
                   '--name', '^' + re.escape(CAPTION) + '$')

    def next_box(self):
        deadline = time.time() + WAIT
        while time.time() < deadline:
            texts = self.texts()
            boxes = self.boxes()
            if len(texts) > self.seen and boxes:
                self.seen += 1
                return texts[self.seen - 1], boxes[0]
            if self.proc.poll() is not None:
                raise AssertionError('the program ended while a box was awaited')
            time.sleep(0.1)
        raise AssertionError('no box appeared')

    def answer_box(self, window, key):
        for _ in range(20):
            xdo('key', '--window', window, key)
            time.sleep(0.25)
            if window not in self.boxes():
                return
        raise AssertionError('the box did not close')

    def dialog(self):
        deadline = time.time() + WAIT
        while time.time() < deadline:
            for w in self.windows():
                name = subprocess.run(['xdotool', 'getwindowname', w], stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL).stdout.decode('utf-8', 'replace').strip()
                if name and name != CAPTION and name != 'Default IME':
                    return w
            time.sleep(0.1)
        raise AssertionError('no folder dialog appeared')

    def choose_folder(self, name):
        """Selects the Desktop's folder name in the dialog's tree: the tree opens with the Desktop,
        whose folders are those of the user's Desktop folder (HOME under Wine)."""
        w = self.dialog()
        time.sleep(0.5)
        geometry = dict(line.split('=') for line in
                        subprocess.run(['xdotool', 'getwindowgeometry', '--shell', w],
                                       stdout=subprocess.PIPE).stdout.decode().split())
        x, y = int(geometry['X']), int(geometry['Y'])
        # One click on the tree's top item gives the tree the focus; the keys go to the dialog
        # itself, so another program's window cannot take them. The pointer goes back where it
        # was: the display's other tests press keys into the window under it.
        home = dict(v.split(':') for v in xdo('getmouselocation')[:2])
        xdo('windowraise', w)
        xdo('mousemove', str(x + 80), str(y + 73), 'click', '1')
        time.sleep(0.5)
        xdo('mousemove', home['x'], home['y'])
        xdo('key', '--window', w, 'Home')
        time.sleep(1.2)
        xdo('type', '--window', w, '--delay', '40', name)
        time.sleep(0.8)
        xdo('key', '--window', w, 'Return')

    def cancel_dialog(self):
        w = self.dialog()
        time.sleep(0.5)
        for _ in range(20):
            xdo('key', '--window', w, 'Escape')
            time.sleep(0.25)
            if w not in self.windows():
                return
        raise AssertionError('the folder dialog did not close')

    def finish(self):
        try:
            code = self.proc.wait(WAIT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise AssertionError('the program did not end')
        finally:
            self.log.close()
        extra = self.texts()[self.seen:]
        if extra:
            raise AssertionError('unexpected boxes: %r' % extra)
        if code != 0:
            raise AssertionError('exit code %d' % code)


def make_case(work, name, place):
    """A package folder holding the program and new files, an installed game, and a third folder
    that the program is started from; place may name the game folder ('game', a path) and the
    package folder ('pkg', a name)."""
    root = os.path.join(work, name)
    shutil.rmtree(root, ignore_errors=True)
    pkg = os.path.join(root, place.get('pkg', 'pkg'))
    elsewhere = os.path.join(root, 'elsewhere')
    game = place.get('game') or os.path.join(root, 'game')
    shutil.rmtree(game, ignore_errors=True)
    marker = os.path.join(root, 'planted-ran.txt')
    for f in ('new.txt', 'newer.txt'):
        write(os.path.join(pkg, f), 'pkg ' + f)
    write(os.path.join(pkg, 'older.txt'), 'pkg older.txt', OLD)
    write(os.path.join(pkg, 'readonly.txt'), 'pkg readonly.txt')
    write(os.path.join(pkg, '.dotfile'), 'pkg dotfile')
    write(os.path.join(pkg, 'hidden.txt'), 'pkg hidden.txt')
    write(os.path.join(pkg, 'sub', 'deep', 's.txt'), 'pkg s.txt')
    os.makedirs(os.path.join(pkg, 'empty'))
    for planted in ('xcopy.bat', 'xcopy.cmd'):
        write(os.path.join(pkg, planted), '@echo planted> "%s"\r\n' % winpath(marker))
    write(os.path.join(game, 'newer.txt'), 'game newer.txt', OLD)
    write(os.path.join(game, 'older.txt'), 'game older.txt')
    write(os.path.join(game, 'readonly.txt'), 'game readonly.txt', OLD)
    write(os.path.join(elsewhere, 'decoy.txt'), 'not part of the update')
    wine('attrib', '+h', winpath(os.path.join(pkg, 'hidden.txt')))
    wine('attrib', '+r', winpath(os.path.join(game, 'readonly.txt')))
    return root, pkg, game, elsewhere, marker


def expect_updated(game):
    want = {
        'new.txt': 'pkg new.txt', 'newer.txt': 'pkg newer.txt', 'older.txt': 'game older.txt',
        'readonly.txt': 'pkg readonly.txt', '.dotfile': 'pkg dotfile', 'hidden.txt': 'pkg hidden.txt',
        'sub/deep/s.txt': 'pkg s.txt', 'update.exe': None,
    }
    for name, text in want.items():
        got = read(os.path.join(game, name)) if text is not None else os.path.isfile(os.path.join(game, name))
        assert got == (text if text is not None else True), '%s: %r' % (name, got)
    assert os.path.isdir(os.path.join(game, 'empty')), 'empty folder'
    assert not os.path.exists(os.path.join(game, 'decoy.txt')), 'the current directory was copied'


def expect_untouched(game):
    assert sorted(os.listdir(game)) == ['newer.txt', 'older.txt', 'readonly.txt'], os.listdir(game)
    assert read(os.path.join(game, 'newer.txt')) == 'game newer.txt'


def run_case(exe, work, name, value, steps, check, spoil, place):
    root, pkg, game, elsewhere, marker = make_case(work, name, place)
    shutil.copy(exe, pkg)
    if spoil:
        spoil(root, game)
    set_value(work, value(root, game) if callable(value) else value)
    session = Session(os.path.join(pkg, 'update.exe'), elsewhere, os.path.join(root, 'trace.txt'))
    try:
        for step in steps:
            kind = step[0]
            if kind == 'browse':
                session.choose_folder(os.path.basename(game))
            elif kind == 'browse-cancel':
                session.cancel_dialog()
            else:
                want = step[0](root, game) if callable(step[0]) else step[0]
                text, window = session.next_box()
                assert text == want, 'box %r, expected %r' % (text, want)
                session.answer_box(window, step[1])
        session.finish()
        assert not os.path.exists(marker), 'a planted xcopy ran'
        check(game)
    finally:
        if session.proc.poll() is None:
            session.proc.kill()
        if not game.startswith(root):
            shutil.rmtree(game, ignore_errors=True)


def main():
    exe, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    OK, CANCEL = 'Return', 'Escape'
    in_game = lambda root, game: winpath(game)
    asked_game = lambda root, game: confirm(winpath(game))
    asked_desktop = lambda root, game: confirm(desktop_winpath(os.path.basename(game)))

    def clash(root, game):
        os.makedirs(os.path.join(game, 'new.txt'))  # a folder where a file goes

    def percent_folder(root, game):
        os.makedirs(os.path.join(root, '100%'))

    def expect_partial(game):
        assert read(os.path.join(game, 'newer.txt')) == 'pkg newer.txt'
        assert read(os.path.join(game, 'sub', 'deep', 's.txt')) == 'pkg s.txt'

    cases = [
        ('registry', in_game, [(asked_game, OK), (DONE, OK)], expect_updated, None),
        ('registry-japanese', in_game, [(asked_game, OK), (DONE, OK)], expect_updated, None),
        ('browse', None, [(NO_INFO, OK), ('browse',), (asked_desktop, OK), (DONE, OK)], expect_updated, None),
        ('question-cancelled', None, [(NO_INFO, CANCEL), (NOT_FOUND, OK)], expect_untouched, None),
        ('dialog-cancelled', None, [(NO_INFO, OK), ('browse-cancel',), (NOT_FOUND, OK)], expect_untouched, None),
        ('value-nowhere', lambda root, game: winpath(os.path.join(root, 'uninstalled')),
         [(NO_INFO, CANCEL), (NOT_FOUND, OK)], expect_untouched, None),
        ('value-empty', '', [(NO_INFO, CANCEL), (NOT_FOUND, OK)], expect_untouched, None),
        ('value-relative', 'game', [(NO_INFO, CANCEL), (NOT_FOUND, OK)], expect_untouched, None),
        ('value-quote', lambda root, game: winpath(game) + '" /Q', [(NOT_FOUND, OK)], expect_untouched, None),
        ('value-percent', lambda root, game: winpath(os.path.join(root, '100%')), [(NOT_FOUND, OK)],
         expect_untouched, percent_folder),
        ('confirm-cancelled', in_game, [(asked_game, CANCEL), (CANCELLED, OK)], expect_untouched, None),
        ('copy-failed', in_game, [(asked_game, OK), (FAILED, OK)], expect_partial, clash),
    ]
    places = {
        # The dialog is answered on a folder of the Desktop, which is the same at any build path.
        'browse': {'game': os.path.join(os.environ['HOME'], 'ml-update-game')},
        # Shift-JIS names whose last byte is a backslash byte (表 95 5C, ソ 83 5C).
        'registry-japanese': {'game': os.path.join(work, 'registry-japanese', 'ゲーム表'),
                              'pkg': 'アップデートソ'},
    }
    only = os.environ.get('ML_UPDATE_GUI_CASE')
    failures = 0
    try:
        for name, value, steps, check, spoil in cases:
            if only and name != only:
                continue
            try:
                run_case(exe, work, name, value, steps, check, spoil, places.get(name, {}))
                print('ok   ' + name, flush=True)
            except AssertionError as e:
                failures += 1
                print('FAIL %s: %s' % (name, e), flush=True)
    finally:
        set_value(work, None)
    print('%d case(s) failed' % failures if failures else 'all cases passed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
