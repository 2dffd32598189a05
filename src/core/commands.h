// Every script command handler. Each reads its own parameters from the
// script at the read position and returns with the position behind them.
#pragma once

namespace velq {

// Declares the script command handlers with the one signature CommandEntry::handler takes, so that
// the command table can point straight at them. The main loop reads a command's name;
// ExecuteCommand then sets the run mode, checks the entry's phase and calls the handler with the
// read position just behind the name. Results go back through the Engine: a handler returns no
// value, and the flow commands steer the main loop by moving the read position or raising a flag
// it tests. Fatal errors and `end` leave by throwing EngineExit.
struct Engine;

// core/
void cmd_definereset(Engine& e);
void cmd_caption(Engine& e);
void cmd_end(Engine& e);
void cmd_mov(Engine& e);
void cmd_rnd(Engine& e);
void cmd_rnd2(Engine& e);
void cmd_getreg(Engine& e);
void cmd_getini(Engine& e);
void cmd_add(Engine& e);
void cmd_sub(Engine& e);
void cmd_inc(Engine& e);
void cmd_dec(Engine& e);
void cmd_mul(Engine& e);
void cmd_div(Engine& e);
void cmd_mod(Engine& e);
void cmd_goto(Engine& e);
// Counts line feeds, not statements: `skip 1` goes to the start of the next line, while `skip 0`
// lets the rest of the current line run.
void cmd_skip(Engine& e);
// Saves the position behind its label parameter for cmd_return, then leaves the read position
// wherever the jump puts it.
void cmd_gosub(Engine& e);
void cmd_return(Engine& e);
void cmd_len(Engine& e);
void cmd_cmp(Engine& e);
// Passes only if every condition is false: `notif 1=2 && 3=3` fails on its second one.
void cmd_notif(Engine& e);
void cmd_if(Engine& e);
// Reads no parameters, so the main loop goes on directly behind the command name.
void cmd_mode_ext(Engine& e);
void cmd_intlimit(Engine& e);
void cmd_versionstr(Engine& e);
void cmd_stralias(Engine& e);
void cmd_numalias(Engine& e);
// The define run ends as soon as this returns, so that run doesn't reach a statement behind it on
// the same line.
void cmd_game(Engine& e);

// shell/
void cmd_reset(Engine& e);

// graphics/
void cmd_mousecursor(Engine& e);
void cmd_effectblank(Engine& e);
void cmd_bgalia(Engine& e);
void cmd_spi(Engine& e);
void cmd_arc(Engine& e);
void cmd_effect(Engine& e);
void cmd_transmode(Engine& e);
void cmd_humanz(Engine& e);
void cmd_underline(Engine& e);
void cmd_quakex(Engine& e);
void cmd_quakey(Engine& e);
void cmd_monocro(Engine& e);
void cmd_nega(Engine& e);
void cmd_bg(Engine& e);
void cmd_ld(Engine& e);
void cmd_btndef(Engine& e);
void cmd_btn(Engine& e);
void cmd_btnwait(Engine& e);
void cmd_tal(Engine& e);
void cmd_delay(Engine& e);
void cmd_wait(Engine& e);
void cmd_resettimer(Engine& e);
void cmd_waittimer(Engine& e);
void cmd_lsph(Engine& e);
void cmd_lsp(Engine& e);
void cmd_csp(Engine& e);
void cmd_vsp(Engine& e);
void cmd_msp(Engine& e);
void cmd_cl(Engine& e);
void cmd_print(Engine& e);

// text/
void cmd_mesbox(Engine& e);
void cmd_windoweffect(Engine& e);
void cmd_defaultspeed(Engine& e);
void cmd_lookbackbutton(Engine& e);
void cmd_lookbackcolor(Engine& e);
void cmd_savename(Engine& e);
void cmd_clickstr(Engine& e);
void cmd_killmenu(Engine& e);
void cmd_defaultfont(Engine& e);
void cmd_selectcolor(Engine& e);
void cmd_menuselectcolor(Engine& e);
void cmd_rlookback(Engine& e);
void cmd_roff(Engine& e);
void cmd_rmenu(Engine& e);
void cmd_menusetwindow(Engine& e);
void cmd_inputstr(Engine& e);
void cmd_inputnum(Engine& e);
void cmd_locate(Engine& e);
void cmd_puttext(Engine& e);
void cmd_autoclick(Engine& e);
void cmd_br(Engine& e);
void cmd_trap(Engine& e);
void cmd_setcursor(Engine& e);
void cmd_abssetcursor(Engine& e);
void cmd_rmode(Engine& e);
void cmd_systemcall(Engine& e);
void cmd_select(Engine& e);
void cmd_selgosub(Engine& e);
void cmd_selnum(Engine& e);
void cmd_textoff(Engine& e);
void cmd_texton(Engine& e);
void cmd_textclear(Engine& e);
void cmd_textmode(Engine& e);
void cmd_menu_full(Engine& e);
void cmd_menu_click_page(Engine& e);
void cmd_menu_click_def(Engine& e);
void cmd_menu_window(Engine& e);
void cmd_erasetextwindow(Engine& e);
void cmd_textspeed(Engine& e);
void cmd_lookbackflush(Engine& e);
void cmd_click(Engine& e);
void cmd_clickpos(Engine& e);
void cmd_setwindow(Engine& e);

// sound/
void cmd_soundpressplgin(Engine& e);
void cmd_cdfadeout(Engine& e);
void cmd_lookbackvoice(Engine& e);
void cmd_clickvoice(Engine& e);
void cmd_selectvoice(Engine& e);
void cmd_menuselectvoice(Engine& e);
void cmd_mp3(Engine& e);
void cmd_mp3loop(Engine& e);
void cmd_avi(Engine& e);
void cmd_play(Engine& e);
void cmd_playonce(Engine& e);
void cmd_stop(Engine& e);
void cmd_wave(Engine& e);
void cmd_wavestop(Engine& e);
void cmd_playstop(Engine& e);
void cmd_waveloop(Engine& e);

// persist/
void cmd_savenumber(Engine& e);
void cmd_filelog(Engine& e);
void cmd_globalon(Engine& e);

}  // namespace velq
