/* The yardstick of the program's start-up: a small ncurses program that
   draws a screen like the title (a blue screen, a boxed title, eight lines
   and a question), then waits for a key. */

#include <curses.h>
#include <locale.h>

int main(void) {
  setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  start_color();
  init_pair(1, COLOR_WHITE, COLOR_BLUE);
  init_pair(2, COLOR_YELLOW, COLOR_BLUE);
  bkgd(COLOR_PAIR(1));
  erase();
  WINDOW* title = subwin(stdscr, 5, 40, 2, 20);
  wbkgd(title, COLOR_PAIR(2));
  box(title, 0, 0);
  mvwaddstr(title, 2, 12, "S Q U A R E F E N C E");
  for (int line = 0; line < 8; ++line) {
    mvprintw(9 + line, 10, "Line %d of the text under the title, as a screen of words has", line + 1);
  }
  mvaddstr(19, 2, "Do you want directions? <Y>es / <N>o / <Q>uit");
  mvaddstr(24, 14, "The last line of the peer screen");
  refresh();
  getch();
  endwin();
  return 0;
}
