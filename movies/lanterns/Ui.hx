import flash.display.Sprite;
import flash.events.MouseEvent;
import flash.filters.GlowFilter;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;
import flash.text.TextFormatAlign;

/** Text and buttons, drawn with the drawing API and the player's own fonts. **/
class Ui {
  public static inline var kGold = 0xFFD27A;
  public static inline var kInk = 0xF4EEDC;

  /** A line of text centred on x (or starting at x when `left`), its middle at y. **/
  public static function label(text:String, size:Int, color:Int, x:Float, y:Float,
      ?left:Bool = false, ?bold:Bool = false):TextField {
    var field = new TextField();
    field.selectable = false;
    field.mouseEnabled = false;
    field.defaultTextFormat = new TextFormat("_sans", size, color, bold, null, null, null, null,
      left ? TextFormatAlign.LEFT : TextFormatAlign.CENTER);
    field.autoSize = left ? TextFieldAutoSize.LEFT : TextFieldAutoSize.CENTER;
    field.text = text;
    place(field, x, y, left);
    return field;
  }

  public static function setText(field:TextField, text:String, x:Float, y:Float,
      ?left:Bool = false):Void {
    field.text = text;
    place(field, x, y, left);
  }

  static function place(field:TextField, x:Float, y:Float, left:Bool):Void {
    field.x = left ? x : x - field.width / 2;
    field.y = y - field.height / 2;
  }

  /** A dark rounded panel, centred on x, y. **/
  public static function panel(width:Float, height:Float, x:Float, y:Float):Sprite {
    var s = new Sprite();
    s.graphics.lineStyle(2, kGold, 0.6);
    s.graphics.beginFill(0x10142E, 0.92);
    s.graphics.drawRoundRect(-width / 2, -height / 2, width, height, 28, 28);
    s.graphics.endFill();
    s.x = x;
    s.y = y;
    return s;
  }

  /** A veil over everything the stage may show, whatever its size. **/
  public static function veil(alpha:Float):Sprite {
    var s = new Sprite();
    s.graphics.beginFill(0x000000, alpha);
    s.graphics.drawRect(-4096, -4096, 1366 + 8192, 768 + 8192);
    s.graphics.endFill();
    return s;
  }
}

/** A rounded button with a label; `onPress` runs on a click while it is enabled. **/
class Button extends Sprite {
  public var enabled(default, set) = true;

  var m_width:Float;
  var m_height:Float;
  var m_label:TextField;
  var m_hover = false;
  var m_onPress:Void->Void;

  public function new(text:String, x:Float, y:Float, onPress:Void->Void, ?width:Float = 280,
      ?height:Float = 56, ?size:Int = 26) {
    super();
    m_width = width;
    m_height = height;
    m_onPress = onPress;
    m_label = Ui.label(text, size, Ui.kInk, 0, 0, false, true);
    addChild(m_label);
    this.x = x;
    this.y = y;
    buttonMode = true;
    useHandCursor = true;
    mouseChildren = false;
    addEventListener(MouseEvent.ROLL_OVER, function(_) {
      m_hover = true;
      draw();
    });
    addEventListener(MouseEvent.ROLL_OUT, function(_) {
      m_hover = false;
      draw();
    });
    addEventListener(MouseEvent.CLICK, function(_) {
      if (enabled)
        m_onPress();
    });
    draw();
  }

  public function setLabel(text:String):Void {
    Ui.setText(m_label, text, 0, 0);
  }

  function set_enabled(value:Bool):Bool {
    enabled = value;
    buttonMode = value;
    alpha = value ? 1 : 0.4;
    return value;
  }

  function draw():Void {
    var g = graphics;
    g.clear();
    g.lineStyle(2, Ui.kGold, m_hover ? 1 : 0.7);
    var top = m_hover ? 0x5A3C8C : 0x3C2A6E;
    g.beginGradientFill(flash.display.GradientType.LINEAR, [top, 0x1E1640], [1, 1], [0, 255],
      verticalBox(m_width, m_height));
    g.drawRoundRect(-m_width / 2, -m_height / 2, m_width, m_height, m_height * 0.6, m_height * 0.6);
    g.endFill();
    filters = m_hover ? [new GlowFilter(Ui.kGold, 0.6, 14, 14, 2)] : [];
  }

  static function verticalBox(width:Float, height:Float):flash.geom.Matrix {
    var m = new flash.geom.Matrix();
    m.createGradientBox(width, height, Math.PI / 2, -width / 2, -height / 2);
    return m;
  }
}
