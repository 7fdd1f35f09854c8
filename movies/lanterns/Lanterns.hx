import flash.display.MovieClip;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.KeyboardEvent;
import flash.text.TextField;
import flash.text.TextFieldType;
import flash.text.TextFormat;
import flash.text.TextFormatAlign;
import Levels.Board;
import Ui.Button;

private enum Screen {
  Loading;
  Title;
  Players;
  LevelChoice;
  Play;
}

private enum Overlay {
  NoOverlay;
  NewPlayer;
  Menu;
  Options;
  Complete;
}

/**
  Lanterns: a puzzle of paper lanterns. Pressing a lantern flips it and its four neighbours;
  a level is done when every lantern is lit. Twelve levels, scored by presses, time and hints,
  with the best scores kept per player.

  The host runs it: it hands over the save folder, the cheats flag and the stored options at
  start, tells of pauses, Escape, Alt+Enter, the window's width and full screen, and asks before
  the window closes. The game saves through the host, speaks through it when the player wants,
  and leaves with its "exit" command.
**/
class Lanterns {
  static inline var kFeedbackUrl = "https://oxtander.example/lanterns/feedback";
  static inline var kDesignWidth = 1366;
  static inline var kMaxName = 16;

  var m_root:MovieClip;
  var m_scenery:Scenery;
  var m_screen:Sprite = new Sprite();
  var m_overlay:Sprite = new Sprite();
  var m_pauseVeil:Sprite;
  var m_synth:Synth;
  var m_save = new SaveData();

  var m_state = Loading;
  var m_layer = NoOverlay;
  // Where the options overlay goes back to.
  var m_optionsFrom = NoOverlay;
  var m_cheats = false;
  var m_allOpen = false;
  var m_paused = false;
  var m_fullScreen = false;
  // The host confirms full screen, but not the way back: a width report after the game asked
  // to leave full screen says it is windowed again.
  var m_leavingFullScreen = false;
  var m_width = kDesignWidth;
  var m_exiting = false;
  var m_lastTime = 0;

  // The level being played.
  var m_level = 0;
  var m_board:Board;
  var m_view:BoardView;
  var m_seconds = 0.0;
  var m_hints = 0;
  var m_hud:Array<TextField> = [];
  var m_menuButton:Button;

  static function main() {
    var root = flash.Lib.current;
    if (root.stage != null) {
      new Lanterns(root);
      return;
    }
    var onStage:Event->Void = null;
    onStage = function(_) {
      root.removeEventListener(Event.ADDED_TO_STAGE, onStage);
      new Lanterns(root);
    };
    root.addEventListener(Event.ADDED_TO_STAGE, onStage);
  }

  function new(root:MovieClip) {
    m_root = root;
    m_scenery = new Scenery();
    root.addChild(m_scenery);
    root.addChild(m_screen);
    root.addChild(m_overlay);
    var soundLayer = new Sprite();
    root.addChild(soundLayer);
    m_synth = new Synth(soundLayer);
    m_pauseVeil = Ui.veil(0.55);
    m_pauseVeil.addChild(Ui.label("Paused", 64, Ui.kGold, 683, 384, false, true));
    m_pauseVeil.visible = false;
    root.addChild(m_pauseVeil);
    showLoading();
    registerCallbacks();
    if (!HostLink.available)
      m_save.load(null, showTitle);
    m_lastTime = flash.Lib.getTimer();
    root.addEventListener(Event.ENTER_FRAME, frame);
  }

  function registerCallbacks():Void {
    HostLink.expose("setAppPath", function(url) m_save.load(url, showTitle));
    HostLink.expose("useCheats", function(flag) {
      m_cheats = flag == "true";
      if (m_state == Title)
        showTitle();
    });
    HostLink.expose("setOptions", function(text) m_save.readOptions(text));
    HostLink.expose("checkFullScreen", function(flag) {
      m_fullScreen = flag == "true";
      m_leavingFullScreen = false;
      layout();
      if (m_layer == Options)
        showOptions(m_optionsFrom);
    });
    HostLink.expose("setWidth", function(width) {
      var w = Std.parseInt(width);
      if (w != null && w > 0) {
        m_width = w;
        if (m_leavingFullScreen) {
          m_leavingFullScreen = false;
          m_fullScreen = false;
          if (m_layer == Options)
            showOptions(m_optionsFrom);
        }
        layout();
      }
    });
    HostLink.expose("externalPause", function(_) pause());
    HostLink.expose("externalUnPause", function(_) resume());
    HostLink.expose("externalEscape", function(what) {
      if (what == "fs")
        switchFullScreen();
      else
        escape();
    });
    HostLink.expose("externalExit", function(_) leave());
    // The host reports right-clicks; the game has no use for them.
    HostLink.expose("rightclick", function(_) {});
  }

  function frame(_):Void {
    var now = flash.Lib.getTimer();
    var dt = (now - m_lastTime) / 1000;
    m_lastTime = now;
    if (dt > 0.25)
      dt = 0.25;
    m_synth.step(dt, 12);
    if (m_paused)
      return;
    m_scenery.step(dt);
    if (m_state == Play) {
      m_view.step(dt);
      if (m_layer == NoOverlay) {
        var before = Std.int(m_seconds);
        m_seconds += dt;
        if (Std.int(m_seconds) != before)
          updateHud();
      }
    }
  }

  // ---- the host's calls ----------------------------------------------------------------------

  function pause():Void {
    if (m_paused)
      return;
    m_paused = true;
    m_synth.stopAll();
    HostLink.stopPlay();
    m_pauseVeil.visible = true;
  }

  function resume():Void {
    if (!m_paused)
      return;
    m_paused = false;
    m_pauseVeil.visible = false;
    if (m_save.music && m_state != Loading) {
      m_synth.startMusic();
      HostLink.music(100);
    }
  }

  function switchFullScreen():Void {
    m_leavingFullScreen = m_fullScreen;
    HostLink.fullScreen();
  }

  function escape():Void {
    if (m_paused)
      return;
    switch (m_layer) {
      case Options:
        closeOptions();
      case Menu:
        closeOverlay();
      case NewPlayer:
        if (m_save.profiles.length > 0)
          closeOverlay();
      case Complete:
      case NoOverlay:
        switch (m_state) {
          case Play: showMenu();
          case Players | LevelChoice: showTitle();
          case Title | Loading:
        }
    }
  }

  /** Saves everything and tells the host the game is done. **/
  function leave():Void {
    if (m_exiting)
      return;
    m_exiting = true;
    m_synth.stopAll();
    m_save.saveAll();
    HostLink.surveyUrl(m_save.feedback ? kFeedbackUrl : "");
    HostLink.exit();
  }

  // ---- screens ------------------------------------------------------------------------------

  function clearScreen(state:Screen):Void {
    closeOverlay();
    while (m_screen.numChildren > 0)
      m_screen.removeChildAt(0);
    m_state = state;
    m_view = null;
    m_hud = [];
  }

  function showLoading():Void {
    clearScreen(Loading);
    m_screen.addChild(Ui.label("Lanterns", 96, Ui.kGold, 683, 170, false, true));
  }

  function showTitle():Void {
    clearScreen(Title);
    m_screen.addChild(Ui.label("Lanterns", 96, Ui.kGold, 683, 150, false, true));
    m_screen.addChild(Ui.label("Light every lantern in the garden", 28, Ui.kInk, 683, 225));
    var player = m_save.current;
    var welcome = player == null ? "" : "Welcome, " + player.name + "!   Best total: "
      + player.total();
    m_screen.addChild(Ui.label(welcome, 26, Ui.kInk, 683, 290));
    m_screen.addChild(new Button("Play", 683, 370, function() {
      click();
      showLevelChoice();
    }));
    m_screen.addChild(new Button("Players", 683, 440, function() {
      click();
      showPlayers();
    }));
    m_screen.addChild(new Button("Options", 683, 510, function() {
      click();
      showOptions(NoOverlay);
    }));
    m_screen.addChild(new Button("Quit", 683, 580, function() {
      click();
      leave();
    }));
    if (m_cheats)
      m_screen.addChild(Ui.label("Cheats are on", 20, 0xFF8080, 683, 740));
    HostLink.music(m_save.music ? 100 : 0);
    if (m_save.music && !m_paused)
      m_synth.startMusic();
    if (player == null) {
      showNewPlayer();
    } else {
      say("Lanterns. Welcome, " + player.name + ". Your best total is " + player.total()
        + " points.");
    }
  }

  function showPlayers():Void {
    clearScreen(Players);
    m_screen.addChild(Ui.label("Who is playing?", 48, Ui.kGold, 683, 120, false, true));
    var row = 0;
    for (profile in m_save.profiles) {
      var y = 230 + row * 75;
      var chosen = profile == m_save.current;
      var name = new Button((chosen ? "> " : "") + profile.name + "   " + profile.total(), 633,
        y, function() {
          click();
          m_save.choose(profile);
          showTitle();
        }, 420, 56, 24);
      m_screen.addChild(name);
      // A profile goes on the second press, once the button has asked.
      var remove:Button = null;
      var asked = false;
      remove = new Button("Delete", 913, y, function() {
        click();
        if (!asked) {
          asked = true;
          remove.setLabel("Sure?");
          return;
        }
        m_save.removeProfile(profile);
        if (m_save.current == null)
          showTitle();
        else
          showPlayers();
      }, 120, 56, 22);
      m_screen.addChild(remove);
      row++;
    }
    var add = new Button("New player", 583, 640, function() {
      click();
      showNewPlayer();
    });
    add.enabled = m_save.profiles.length < SaveData.kMaxProfiles;
    m_screen.addChild(add);
    m_screen.addChild(new Button("Back", 883, 640, function() {
      click();
      showTitle();
    }));
    say("Who is playing?");
  }

  function showLevelChoice():Void {
    clearScreen(LevelChoice);
    var player = m_save.current;
    m_screen.addChild(Ui.label("Choose a level", 48, Ui.kGold, 683, 110, false, true));
    for (i in 0...Levels.count) {
      var col = i % 4;
      var row = Std.int(i / 4);
      var open = m_allOpen || player.opened(i);
      var best = player.bestOf(i);
      var text = "Level " + (i + 1);
      var tile = new Button(text, 683 + (col - 1.5) * 200, 250 + row * 150, function() {
        click();
        startLevel(i);
      }, 170, 120, 26);
      tile.enabled = open;
      tile.addChild(Ui.label(best > 0 ? "Best " + best : (open ? "New" : "Locked"), 18,
        Ui.kGold, 0, 34));
      m_screen.addChild(tile);
    }
    m_screen.addChild(new Button("Back", 683, 690, function() {
      click();
      showTitle();
    }));
    if (m_cheats) {
      m_screen.addChild(new Button("Open all", 983, 690, function() {
        click();
        m_allOpen = true;
        showLevelChoice();
      }, 200, 56, 22));
    }
    say("Choose a level.");
  }

  function startLevel(level:Int):Void {
    // The host answers with the window's width; the board is laid out by it.
    HostLink.beforeLoad();
    clearScreen(Play);
    m_level = level;
    m_board = Levels.board(level);
    m_seconds = 0;
    m_hints = 0;
    m_view = new BoardView(m_board, press);
    m_screen.addChild(m_view);
    for (_ in 0...3) {
      var field = Ui.label("", 28, Ui.kInk, 0, 0, true, true);
      m_hud.push(field);
      m_screen.addChild(field);
    }
    m_menuButton = new Button("Menu", 0, 45, function() {
      click();
      showMenu();
    }, 140, 48, 22);
    m_screen.addChild(m_menuButton);
    m_screen.addChild(new Button("Hint", 583, 712, hint, 180, 52, 22));
    m_screen.addChild(new Button("Restart", 783, 712, function() {
      click();
      startLevel(m_level);
    }, 180, 52, 22));
    if (m_cheats)
      m_screen.addChild(new Button("Solve", 983, 712, solve, 180, 52, 22));
    layout();
    say("Level " + (level + 1) + ". Light every lantern.");
  }

  function press(row:Int, col:Int):Void {
    if (m_layer != NoOverlay || m_paused || m_board.solved())
      return;
    m_board.press(row, col);
    m_view.hideHint();
    sound("lantern");
    updateHud();
    if (m_board.solved())
      complete();
  }

  function hint():Void {
    if (m_layer != NoOverlay || m_board.solved())
      return;
    var at = m_board.hint();
    if (at == null)
      return;
    m_hints++;
    m_view.showHint(at[0], at[1]);
    sound("hint");
  }

  function solve():Void {
    var at = m_board.hint();
    while (at != null && !m_board.solved()) {
      m_board.press(at[0], at[1]);
      at = m_board.hint();
    }
    updateHud();
    if (m_board.solved())
      complete();
  }

  function complete():Void {
    var player = m_save.current;
    var score = Levels.score(m_level, m_board.moves, Std.int(m_seconds), m_hints);
    var before = player.bestOf(m_level);
    while (player.best.length <= m_level)
      player.best.push(0);
    if (score > before)
      player.best[m_level] = score;
    m_save.saveScores(player);
    sound("complete");

    m_layer = Complete;
    var last = m_level + 1 >= Levels.count;
    m_overlay.addChild(Ui.veil(0.35));
    m_overlay.addChild(Ui.panel(560, 380, 683, 420));
    var heading = last ? "Every lantern is lit!" : "Level complete!";
    m_overlay.addChild(Ui.label(heading, 44, Ui.kGold, 683, 290, false, true));
    m_overlay.addChild(Ui.label("Score " + score, 32, Ui.kInk, 683, 355));
    var news = score > before ? (before > 0 ? "A new best!" : "") : "Best " + before;
    m_overlay.addChild(Ui.label(news, 24, Ui.kGold, 683, 398));
    m_overlay.addChild(new Button(last ? "Title" : "Next level", 683, 470, function() {
      click();
      if (last)
        showTitle();
      else
        startLevel(m_level + 1);
    }));
    m_overlay.addChild(new Button("Levels", 683, 540, function() {
      click();
      showLevelChoice();
    }));
    say(heading + " Score " + score + " points.");
  }

  function showMenu():Void {
    closeOverlay();
    m_layer = Menu;
    sound("menu");
    m_overlay.addChild(Ui.veil(0.45));
    m_overlay.addChild(Ui.panel(420, 480, 683, 390));
    m_overlay.addChild(Ui.label("Menu", 44, Ui.kGold, 683, 200, false, true));
    m_overlay.addChild(new Button("Resume", 683, 280, function() {
      click();
      closeOverlay();
    }));
    m_overlay.addChild(new Button("Restart", 683, 350, function() {
      click();
      startLevel(m_level);
    }));
    m_overlay.addChild(new Button("Options", 683, 420, function() {
      click();
      showOptions(Menu);
    }));
    m_overlay.addChild(new Button("Levels", 683, 490, function() {
      click();
      showLevelChoice();
    }));
    m_overlay.addChild(new Button("Title", 683, 560, function() {
      click();
      showTitle();
    }));
    say("Menu.");
  }

  function showOptions(from:Overlay):Void {
    var first = m_layer != Options;
    closeOverlay();
    m_layer = Options;
    m_optionsFrom = from;
    m_overlay.addChild(Ui.veil(0.45));
    m_overlay.addChild(Ui.panel(520, 560, 683, 395));
    m_overlay.addChild(Ui.label("Options", 44, Ui.kGold, 683, 160, false, true));
    toggle("Sound", m_save.sound, 240, function() {
      m_save.sound = !m_save.sound;
      say(m_save.sound ? "Sound on." : "Sound off.");
    });
    toggle("Music", m_save.music, 305, function() {
      m_save.music = !m_save.music;
      HostLink.music(m_save.music ? 100 : 0);
      if (m_save.music)
        m_synth.startMusic();
      else
        m_synth.stopAll();
    });
    toggle("Speech", m_save.speech, 370, function() {
      m_save.speech = !m_save.speech;
      if (m_save.speech)
        say("Speech on.");
    });
    toggle("Full screen", m_fullScreen, 435, switchFullScreen, false);
    toggle("Feedback page at exit", m_save.feedback, 500, function() {
      m_save.feedback = !m_save.feedback;
    });
    m_overlay.addChild(new Button("Back", 683, 600, function() {
      click();
      closeOptions();
    }));
    if (first)
      say("Options.");
  }

  // One line of the options: a button saying whether it is on; a press changes it and saves.
  function toggle(name:String, on:Bool, y:Float, change:Void->Void, ?saves:Bool = true):Void {
    m_overlay.addChild(new Button(name + ": " + (on ? "On" : "Off"), 683, y, function() {
      change();
      click();
      if (saves) {
        m_save.saveOptions();
        showOptions(m_optionsFrom);
      }
    }, 420, 52, 24));
  }

  function closeOptions():Void {
    if (m_optionsFrom == Menu)
      showMenu();
    else
      closeOverlay();
  }

  function showNewPlayer():Void {
    closeOverlay();
    m_layer = NewPlayer;
    m_overlay.addChild(Ui.veil(0.45));
    m_overlay.addChild(Ui.panel(720, 480, 683, 430));
    m_overlay.addChild(Ui.label("What is your name?", 40, Ui.kGold, 683, 235, false, true));
    var field = new TextField();
    field.type = TextFieldType.INPUT;
    field.defaultTextFormat = new TextFormat("_sans", 30, 0x10142E, true, null, null, null, null,
      TextFormatAlign.CENTER);
    field.background = true;
    field.backgroundColor = 0xF4EEDC;
    field.border = true;
    field.borderColor = Ui.kGold;
    field.maxChars = kMaxName;
    // Names are stored in the host's code page; these are the letters it keeps.
    field.restrict = "A-Za-z0-9 .'\\-\u00C0-\u00FF";
    field.width = 380;
    field.height = 46;
    field.x = 683 - 190;
    field.y = 268;
    field.text = "Player " + (m_save.profiles.length + 1);
    m_overlay.addChild(field);
    // The proposed name goes with the first letter typed, as a selected text does.
    var proposed = true;
    var accept = function() {
      var name = StringTools.trim(field.text);
      if (name == "")
        return;
      click();
      m_save.addProfile(name);
      showTitle();
    };
    field.addEventListener(KeyboardEvent.KEY_DOWN, function(e:KeyboardEvent) {
      proposed = false;
      if (e.keyCode == 13)
        accept();
    });
    // Letters to press, for a player without a keyboard at hand: a word starts upper case.
    var type = function(key:String) {
      click();
      if (proposed)
        field.text = "";
      proposed = false;
      var text = field.text;
      if (key == "Del")
        field.text = text.substr(0, text.length - 1);
      else if (text.length < kMaxName)
        field.text = text + (key == "Space" ? " " : (text == "" || StringTools.endsWith(text, " ")
          ? key : key.toLowerCase()));
    };
    var rows = ["QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"];
    for (r in 0...rows.length) {
      var keys = rows[r].split("");
      if (r == 2)
        keys = keys.concat(["Space", "Del"]);
      var widths = [for (k in keys) k.length > 1 ? 112.0 : 54.0];
      var total = -8.0;
      for (w in widths)
        total += w + 8;
      var x = 683 - total / 2;
      for (i in 0...keys.length) {
        var key = keys[i];
        m_overlay.addChild(new Button(key, x + widths[i] / 2, 350 + r * 58, function() type(key),
          widths[i], 50, 22));
        x += widths[i] + 8;
      }
    }
    m_overlay.addChild(new Button("OK", 683, 560, accept, 200, 52));
    if (m_save.profiles.length > 0) {
      m_overlay.addChild(new Button("Cancel", 683, 625, function() {
        click();
        closeOverlay();
      }, 200, 52));
    }
    m_root.stage.focus = field;
    field.setSelection(0, field.text.length);
    say("What is your name?");
  }

  function closeOverlay():Void {
    while (m_overlay.numChildren > 0)
      m_overlay.removeChildAt(0);
    m_layer = NoOverlay;
  }

  // ---- layout and the heads-up display -------------------------------------------------------

  /**
    The stage keeps the design's middle in the middle of the window, so a narrower window (1024)
    cuts both sides and a wider one (full screen) shows more of the night: the corners of the
    play screen follow the visible edges.
  **/
  function layout():Void {
    if (m_state != Play || m_hud.length < 3)
      return;
    var left = (kDesignWidth - m_width) / 2 + 30;
    var right = kDesignWidth - left;
    m_menuButton.x = right - 70;
    m_hud[0].x = left;
    updateHud();
  }

  function updateHud():Void {
    if (m_state != Play || m_hud.length < 3)
      return;
    var left = (kDesignWidth - m_width) / 2 + 30;
    var right = kDesignWidth - left;
    Ui.setText(m_hud[0], "Level " + (m_level + 1), left, 45, true);
    Ui.setText(m_hud[1], "Presses " + m_board.moves + "  (par " + Levels.par(m_level) + ")", 0, 45,
      true);
    m_hud[1].x = 683 - m_hud[1].width / 2;
    var s = Std.int(m_seconds);
    Ui.setText(m_hud[2], s / 60 >= 1 ? Std.int(s / 60) + ":" + StringTools.lpad("" + s % 60, "0", 2)
      : "0:" + StringTools.lpad("" + s, "0", 2), 0, 45, true);
    m_hud[2].x = right - 160 - m_hud[2].width;
  }

  // ---- sound and speech ---------------------------------------------------------------------

  function click():Void {
    sound("click");
  }

  function sound(name:String):Void {
    if (!m_save.sound || m_paused)
      return;
    m_synth.play(name);
    HostLink.playSound(name);
  }

  function say(text:String):Void {
    if (m_save.speech)
      HostLink.speech(text);
  }
}
