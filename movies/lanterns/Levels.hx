/**
  The levels. Each starts from a board with every lantern lit and the given lanterns pressed,
  so each can be solved by pressing those same lanterns again: that many presses is its par.
**/
class Levels {
  static var kLevels:Array<{size:Int, presses:Array<Array<Int>>}> = [
    {size: 3, presses: [[1, 1]]},
    {size: 3, presses: [[0, 0], [2, 2]]},
    {size: 3, presses: [[0, 1], [1, 0], [2, 2]]},
    {size: 4, presses: [[1, 1], [2, 2]]},
    {size: 4, presses: [[0, 0], [0, 3], [3, 0], [3, 3]]},
    {size: 4, presses: [[0, 1], [1, 3], [2, 0], [3, 2], [1, 1]]},
    {size: 5, presses: [[2, 2], [0, 0], [4, 4]]},
    {size: 5, presses: [[0, 2], [2, 0], [2, 4], [4, 2]]},
    {size: 5, presses: [[1, 1], [1, 3], [3, 1], [3, 3], [2, 2]]},
    {size: 6, presses: [[0, 0], [1, 4], [2, 2], [4, 1], [5, 5]]},
    {size: 6, presses: [[0, 3], [1, 1], [2, 5], [3, 0], [4, 4], [5, 2]]},
    {size: 6, presses: [[0, 1], [1, 3], [2, 0], [2, 4], [3, 2], [4, 5], [5, 1], [5, 4]]},
  ];

  public static var count(get, never):Int;

  static function get_count():Int {
    return kLevels.length;
  }

  public static function board(level:Int):Board {
    var def = kLevels[level];
    var board = new Board(def.size);
    for (p in def.presses)
      board.press(p[0], p[1]);
    board.resetMoves();
    return board;
  }

  public static function par(level:Int):Int {
    return kLevels[level].presses.length;
  }

  /** The points for a solved level: par is worth most, every extra press, second or hint less. **/
  public static function score(level:Int, moves:Int, seconds:Int, hints:Int):Int {
    var p = par(level);
    var extra = moves > p ? moves - p : 0;
    var points = 1000 + 150 * p - 75 * extra - 5 * seconds - 200 * hints;
    return points < 100 ? 100 : points;
  }
}

/** A square of lanterns; pressing one flips it and its four neighbours. **/
class Board {
  public var size(default, null):Int;
  public var moves(default, null) = 0;

  var m_lit:Array<Bool>;
  // The presses that still solve the board: pressing a lantern twice undoes it, so this is the
  // level's presses and the player's, each counted once or not at all.
  var m_needed:Array<Bool>;

  public function new(size:Int) {
    this.size = size;
    m_lit = [for (_ in 0...size * size) true];
    m_needed = [for (_ in 0...size * size) false];
  }

  public function lit(row:Int, col:Int):Bool {
    return m_lit[row * size + col];
  }

  public function press(row:Int, col:Int):Void {
    if (row < 0 || col < 0 || row >= size || col >= size)
      return;
    flip(row, col);
    flip(row - 1, col);
    flip(row + 1, col);
    flip(row, col - 1);
    flip(row, col + 1);
    m_needed[row * size + col] = !m_needed[row * size + col];
    moves++;
  }

  public function resetMoves():Void {
    moves = 0;
  }

  public function solved():Bool {
    for (l in m_lit)
      if (!l)
        return false;
    return true;
  }

  /** A lantern whose press brings the board closer to solved, as [row, col]; null when none. **/
  public function hint():Null<Array<Int>> {
    for (i in 0...m_needed.length)
      if (m_needed[i])
        return [Std.int(i / size), i % size];
    return null;
  }

  function flip(row:Int, col:Int):Void {
    if (row >= 0 && col >= 0 && row < size && col < size)
      m_lit[row * size + col] = !m_lit[row * size + col];
  }
}
